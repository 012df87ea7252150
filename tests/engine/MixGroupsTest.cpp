#include "EngineTestUtils.h"

using namespace EngineTest;

namespace
{
float plainValue(VivaroriModelAudioProcessor& engine, const char* paramID)
{
    return engine.getVTS().getRawParameterValue(paramID)->load();
}

/** Counts the notifications the process's engines share, in any group. */
struct SharedValueCounter : MixGroupsSharedData::Listener
{
    juce::SharedResourcePointer<MixGroupsSharedData> store;
    int count = 0;

    SharedValueCounter() { store->addListener(this); }
    ~SharedValueCounter() override { store->removeListener(this); }

    void mixGroupParamChanged(const juce::String&, int, float, const juce::String&) override { ++count; }
};

void joinGroup(VivaroriModelAudioProcessor& engine, int group)
{
    setPlain(engine.getVTS(), TapeParamIDs::mixGroup, (float)group);
    engine.getMixGroups().handlePendingChanges();
}

/** Lets every notification already posted run, so that no test sees another one's. */
struct MixGroups : ::testing::Test
{
    void TearDown() override { juce::MessageManager::getInstance()->runDispatchLoopUntil(100); }
};
} // namespace

// Two engines in one group: a change in one reaches the other as the same plain value; it is
// shared once, not echoed back by the engine that took it.
TEST_F(MixGroups, ChangesReachTheOtherMembersOnce)
{
    VivaroriModelAudioProcessor first, second;
    joinGroup(first, 1);
    joinGroup(second, 1);

    SharedValueCounter counter;
    setPlain(first.getVTS(), TapeParamIDs::compRelease, 333.0f);
    const auto shared = plainValue(first, TapeParamIDs::compRelease);
    EXPECT_NEAR(shared, 333.0f, 1.0e-3f);
    EXPECT_TRUE(pumpMessagesUntil([&] { return plainValue(second, TapeParamIDs::compRelease) == shared; }));

    // Give an echo every chance to arrive.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(plainValue(first, TapeParamIDs::compRelease), shared);
}

// The first engine in a group gives it its values; the second takes them, all 51 linked parameters
// but never the group itself.
TEST_F(MixGroups, TheSecondEngineToJoinTakesTheGroupsValues)
{
    VivaroriModelAudioProcessor first, second;
    setPlain(first.getVTS(), TapeParamIDs::drive, 0.8f);
    setPlain(first.getVTS(), TapeParamIDs::mode, 3.0f);
    setPlain(first.getVTS(), TapeParamIDs::stereoBalance, -0.4f);
    joinGroup(first, 3);
    EXPECT_EQ(plainValue(first, TapeParamIDs::drive), 0.8f);

    setPlain(second.getVTS(), TapeParamIDs::drive, 0.1f);
    joinGroup(second, 3);
    EXPECT_EQ(first.getMixGroups().getLinkedParamIDs().size(), 51);
    for (const auto& id : first.getMixGroups().getLinkedParamIDs())
        EXPECT_EQ(plainValue(second, id.toRawUTF8()), plainValue(first, id.toRawUTF8())) << id;
    EXPECT_EQ(plainValue(second, TapeParamIDs::mode), 3.0f);
    EXPECT_EQ(second.getMixGroups().getGroup(), 3);
}

// "N/A" shares nothing; an engine ignores other groups; moving to another group leaves the old one.
TEST_F(MixGroups, GroupsKeepApart)
{
    juce::SharedResourcePointer<MixGroupsSharedData> store;
    SharedValueCounter counter;
    VivaroriModelAudioProcessor loner, inOne, inTwo;
    joinGroup(inOne, 1);
    joinGroup(inTwo, 2);

    setPlain(loner.getVTS(), TapeParamIDs::width, 0.9f);
    loner.getMixGroups().handlePendingChanges();
    setPlain(inOne.getVTS(), TapeParamIDs::sat, 0.9f);
    EXPECT_TRUE(pumpMessagesUntil([&] { return counter.count == 1; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(plainValue(inTwo, TapeParamIDs::sat), 0.5f);
    EXPECT_EQ(plainValue(loner, TapeParamIDs::sat), 0.5f);

    EXPECT_TRUE(store->getMembers(2).contains(inTwo.getMixGroups().getIdentifier()));
    joinGroup(inTwo, 3);
    EXPECT_FALSE(store->getMembers(2).contains(inTwo.getMixGroups().getIdentifier()));
    EXPECT_TRUE(store->getMembers(3).contains(inTwo.getMixGroups().getIdentifier()));
}

// A member that is gone still counts: an engine joining its group later takes the stored values.
TEST_F(MixGroups, ALaterEngineTakesTheValuesOfAGoneMember)
{
    juce::SharedResourcePointer<MixGroupsSharedData> store;
    {
        VivaroriModelAudioProcessor gone;
        setPlain(gone.getVTS(), TapeParamIDs::wowDepth, 0.7f);
        joinGroup(gone, 4);
    }
    VivaroriModelAudioProcessor later;
    joinGroup(later, 4);
    EXPECT_EQ(store->getMembers(4).size(), 2);
    EXPECT_EQ(plainValue(later, TapeParamIDs::wowDepth), 0.7f);
}
