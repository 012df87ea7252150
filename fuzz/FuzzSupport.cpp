/*
 * Shared machinery for the fuzz targets: JUCE is brought up once, objects kept for the whole run
 * are destroyed from an exit handler ahead of JUCE's own static objects, and the message queue is
 * drained without sleeping. The check helpers compare what a gate or reader accepts with what
 * JUCE's own readers and writers make of it, and abort the process with a report at the first
 * disagreement. The round trips follow one pattern: record what was read, write it, reset, read it
 * again and compare. The entry points that make objects or drain messages call initialise first,
 * so targets may use them in any order.
 */
#include "FuzzSupport.h"

#include "PluginProcessor.h"
#include "QVSafeReading.h"
#include "VivaRoriProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace juce
{
// JUCE's Linux message loop (juce_linux_Messaging.cpp): delivers one waiting message; with true it
// returns false at once when there is none. MessageManager::runDispatchLoopUntil sleeps a
// millisecond whenever the queue is empty, which would bound a target to a thousand inputs a second.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace fuzzing
{
namespace
{
// Made once and never destroyed by static destruction: shutDown, an exit handler, ends what it holds.
struct Lifetime
{
    // Set only between initialise and the first run of shutDown; keeps JUCE from being brought up
    // or shut down twice.
    bool juceIsUp = false;
    // Run from the back, so the object kept last is destroyed first.
    std::vector<std::function<void()>> destroyers;
};

Lifetime& lifetime()
{
    static auto* theLifetime = new Lifetime();
    return *theLifetime;
}

// Exit handlers run newest first, static destructors included: each object kept registers this
// handler again, so that it runs before the static objects of JUCE that the object's construction
// made. Only its first run has work.
void shutDown()
{
    auto& l = lifetime();
    while (!l.destroyers.empty())
    {
        // Each destroyer is taken off the list before it runs, so a later run of the handler finds
        // nothing left to destroy.
        auto destroy = std::move(l.destroyers.back());
        l.destroyers.pop_back();
        destroy();
    }
    if (l.juceIsUp)
    {
        // Messages the destructors posted are delivered while the message system still exists.
        deliverPendingMessages();
        l.juceIsUp = false;
        juce::shutdownJuce_GUI();
    }
}
} // namespace

void initialise()
{
    auto& l = lifetime();
    // Repeat calls return here, which lets the other helpers call it freely.
    if (l.juceIsUp)
        return;
    juce::initialiseJuce_GUI();
    l.juceIsUp = true;
    // The timer thread, which shutDown deletes, and the list it is deleted from exist before shutDown
    // is first registered: objects kept later (which may start the first timer) are destroyed first.
    struct Idle : juce::Timer
    {
        void timerCallback() override {}
    } idle;
    // Starting a timer is what creates the timer thread; stopping it at once leaves the thread
    // idle, and the Idle object is gone when initialise returns.
    idle.startTimer(60 * 1000);
    idle.stopTimer();
    std::atexit(shutDown);
}

void destroyAtExit(std::function<void()> destroy)
{
    initialise();
    lifetime().destroyers.push_back(std::move(destroy));
    std::atexit(shutDown);
}

void deliverPendingMessages()
{
    initialise();
    // Loops until the queue is empty, including messages posted by handlers during the loop.
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

PluginProcessor& persistentProcessor()
{
    initialise();
    // Made on the first call only, after initialise has run, so JUCE is up while the processor is
    // built.
    static auto& processor = keepUntilExit(new PluginProcessor());
    return processor;
}

VivaroriModelAudioProcessor& persistentEngine()
{
    initialise();
    static auto& engine = keepUntilExit(new VivaroriModelAudioProcessor());
    return engine;
}

void fail(const char* reason, const juce::String& text)
{
    // Shows the reason and at most 200 characters of text, flushes because abort skips normal
    // stream cleanup, then aborts so the fuzzer records the input as a crash.
    std::fprintf(stderr, "fuzz check failed: %s\n", reason);
    if (text.isNotEmpty())
        std::fprintf(stderr, "text (first 200 characters): %s\n", text.substring(0, 200).toRawUTF8());
    std::fflush(stderr);
    std::abort();
}

// Walks with an explicit stack, so a deeply nested document cannot exhaust the call stack. The
// root counts as 1: <a><b/></a> gives 2, and <a>text</a> gives 1.
int depthOf(const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending{{&root, 1}};
    while (!pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = juce::jmax(deepest, depth);
        // Text elements are not elements of the nesting the gate counts.
        for (auto* child : element->getChildIterator())
            if (!child->isTextElement())
                pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

int depthOf(const juce::ValueTree& root)
{
    int deepest = 0;
    // A child tree is one deeper than its parent, an array-valued property one deeper than its
    // tree, and each nested array one deeper again: a root whose property is [[1]] gives 3.
    std::vector<std::pair<juce::ValueTree, int>> trees{{root, 1}};
    std::vector<std::pair<const juce::var*, int>> arrays;
    while (!trees.empty())
    {
        const auto [tree, depth] = trees.back();
        trees.pop_back();
        deepest = juce::jmax(deepest, depth);
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto& value = tree.getProperty(tree.getPropertyName(i));
            if (value.isArray())
                arrays.emplace_back(&value, depth + 1);
        }
        // The values stay alive with the tree, which the caller holds.
        while (!arrays.empty())
        {
            const auto [array, arrayDepth] = arrays.back();
            arrays.pop_back();
            deepest = juce::jmax(deepest, arrayDepth);
            for (const auto& item : *array->getArray())
                if (item.isArray())
                    arrays.emplace_back(&item, arrayDepth + 1);
        }
        // Children are pushed only after this tree's arrays are done, so arrays is empty each time
        // a tree is taken.
        for (const auto& child : tree)
            trees.emplace_back(child, depth + 1);
    }
    return deepest;
}

void checkXmlGate(const juce::String& text)
{
    // Only text the gate accepts is checked; text it refuses returns here, whatever JUCE would
    // make of it.
    if (!QVSafeReading::isReadableXml(text, QVSafeReading::maxXmlDepth))
        return;
    const auto xml = juce::parseXML(text);
    if (xml == nullptr)
        fail("the XML gate accepted text that the framework's reader refuses", text);
    // Catches a gate that accepts the text but miscounts its nesting.
    if (depthOf(*xml) > QVSafeReading::maxXmlDepth)
        fail("the XML gate accepted text that nests deeper than its limit", text);
}

void checkValueTreeGate(const void* data, size_t size)
{
    if (!QVSafeReading::isReadableValueTreeData(data, size, QVSafeReading::maxXmlDepth))
        return;
    const auto tree = juce::ValueTree::readFromData(data, size);
    // Bytes JUCE reads as an invalid tree are no failure here; only a valid tree nested deeper
    // than maxXmlDepth is.
    if (tree.isValid() && depthOf(tree) > QVSafeReading::maxXmlDepth)
        fail("the value-tree check accepted bytes that nest deeper than its limit");
}

void failRoundTrip(const char* reason, const juce::String& readFirst, const juce::String& readAgain)
{
    // Shows up to 2000 characters of each side, far more than fail shows, so the two reads can be
    // compared.
    constexpr int shown = 2000;
    std::fprintf(stderr, "fuzz check failed: %s\n", reason);
    std::fprintf(stderr, "read first (first %d characters):\n%s\n", shown,
                 readFirst.substring(0, shown).toRawUTF8());
    std::fprintf(stderr, "read again (first %d characters):\n%s\n", shown,
                 readAgain.substring(0, shown).toRawUTF8());
    std::fflush(stderr);
    std::abort();
}

namespace
{
juce::String asText(const juce::StringPairArray& values)
{
    juce::String text;
    for (int i = 0; i < values.size(); ++i)
        text << values.getAllKeys()[i] << " = " << values.getAllValues()[i] << "\n";
    return text;
}

// The keys and values of both, compared as strings.
bool sameProperties(const juce::StringPairArray& first, const juce::StringPairArray& again)
{
    // Equal sizes, and every key of first present in again with the same string value.
    if (first.size() != again.size())
        return false;
    for (int i = 0; i < first.size(); ++i)
    {
        const auto& key = first.getAllKeys()[i];
        if (!again.containsKey(key) || again[key] != first.getAllValues()[i])
            return false;
    }
    return true;
}
} // namespace

void checkPropertiesRoundTrip(juce::PropertiesFile& loaded, const juce::File& writtenBack,
                              bool (*isReadable)(const juce::File&))
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative delay means the file is saved only by the explicit save below, not on each
    // change.
    options.millisecondsBeforeSaving = -1;
    // The writer loads any existing file when it is constructed, so the old one is removed first
    // to start it empty.
    if (!writtenBack.deleteFile())
        fail("cannot remove the settings written back before");
    {
        juce::PropertiesFile writer(writtenBack, options);
        writer.addAllPropertiesFrom(loaded);
        if (!writer.save())
            fail("cannot write the settings back");
    }
    deliverPendingMessages();

    const auto& values = loaded.getAllProperties();
    // isReadable is the caller's own check; it must accept what the framework itself wrote.
    if (!isReadable(writtenBack))
        failRoundTrip("the check refuses the settings file the framework wrote", asText(values),
                      writtenBack.loadFileAsString());
    // The second reader only reads; it never writes the file.
    options.doNotSave = true;
    juce::PropertiesFile again(writtenBack, options);
    if (!again.isValidFile() || !sameProperties(values, again.getAllProperties()))
        failRoundTrip("the settings written back load to other keys or values", asText(values),
                      asText(again.getAllProperties()));
}

void checkSameTree(const juce::ValueTree& first, const juce::ValueTree& again, const char* reason)
{
    // isEquivalentTo compares type, properties and children; on a mismatch both trees are shown as
    // XML.
    if (!again.isEquivalentTo(first))
        failRoundTrip(reason, first.toXmlString(), again.toXmlString());
}

std::vector<float> parameterValues(juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

// Each parameter goes to its default first, so a value the restore fails to set shows up, unless
// the saved value was the default.
void resetParameters(juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost(parameter->getDefaultValue());
}

void checkParameterValues(juce::AudioProcessor& processor, const std::vector<float>& expected,
                          const char* reason)
{
    const auto values = parameterValues(processor);
    // Compares by index up to the shorter list, with exact float equality; the first mismatch
    // aborts through failRoundTrip, naming the parameter by its ID where it has one (otherwise by
    // its name, cut to 100 characters), with nine decimal places.
    for (size_t i = 0; i < values.size() && i < expected.size(); ++i)
    {
        if (values[i] == expected[i])
            continue;
        auto* parameter = processor.getParameters()[(int)i];
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter);
        const auto name = withId != nullptr ? withId->getParameterID() : parameter->getName(100);
        failRoundTrip(reason, name + " = " + juce::String(expected[i], 9) + " (normalised)",
                      name + " = " + juce::String(values[i], 9) + " (normalised)");
    }
}

void checkStateRoundTrip(PluginProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    // The chunk must parse as a valid state; when it does not, the bytes are shown as they read as
    // binary XML.
    const auto first = QVProcessor::parseStateChunk(saved.getData(), (int)saved.getSize());
    if (!first.isValid())
        fail("the processor refuses the state it wrote itself",
             QVSafeReading::binaryXmlText(saved.getData(), (int)saved.getSize()));

    // Values are taken before the reset; they are what the restore must bring back.
    const auto values = parameterValues(processor);
    resetParameters(processor);
    processor.setStateInformation(saved.getData(), (int)saved.getSize());
    checkParameterValues(processor, values, "the state written back restores other parameter values");

    // A second save must describe the same state as the first, compared tree against tree.
    juce::MemoryBlock savedAgain;
    processor.getStateInformation(savedAgain);
    checkSameTree(first, QVProcessor::parseStateChunk(savedAgain.getData(), (int)savedAgain.getSize()),
                  "the state written back reads as another state");
}
} // namespace fuzzing
