/*
 * Builds and lays out the tape-machine editor, wiring each child to the processor and running two
 * timers. The 83 ms tick keeps the lid pieces in step with the processor's lid flag and turns the
 * reels. The 40 ms tick refreshes the meter, the bend fader and the bend light, and applies
 * side-view value requests. Switch and fader callbacks repaint the matching lamps at once, while
 * the bend lamp is also polled so that host automation shows. shownLid records which lid state is
 * on screen, so repeated ticks change nothing.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"

PluginEditor::PluginEditor(PluginProcessor& p)
    : juce::AudioProcessorEditor(p), pluginProcessor(p),
      background(EditorPictures::load(EditorPictures::background)), chew(*p.parameters, p),
      warp(*p.parameters, p), bend(p, *p.parameters, p), magnetosis(*p.parameters, p),
      drive(*p.parameters, p), drops(*p.parameters, p), azimuth(*p.parameters, p), bias(*p.parameters, p),
      highPass(*p.parameters, p), tone(*p.parameters, p), lowPass(*p.parameters, p), phase(*p.parameters, p),
      mix(*p.parameters, p), input(*p.parameters, p), output(*p.parameters, p), meter(p),
      speaker(*p.parameters, p), play(*p.parameters, p), stop(*p.parameters, p), leftReel(p), rightReel(p),
      lidOn(p), lidOff(p), phaseLight(p), glideLight(p), chewLight(p), wrapLight(p), bendLight(p),
      sideButton(p), sideView(p)
{
    // Back to front. The closed lid lies over the lower panel's knobs, the guard in front of the
    // open lid's bar, the side button in front of the closed lid.
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &chew,      &warp,       &bend,       &input,     &output,    &speaker,   &magnetosis, &play,
             &stop,      &phaseLight, &glideLight, &chewLight, &wrapLight, &bendLight, &meter,      &leftReel,
             &rightReel, &lidOff,     &lidGuard,   &drive,     &drops,     &azimuth,   &bias,       &highPass,
             &tone,      &lowPass,    &mix,        &phase,     &lidOn,     &sideButton})
        addAndMakeVisible(child);

    magnetosis.onStateChange = [this] { glideLight.repaint(); };
    phase.onStateChange = [this] { phaseLight.repaint(); };
    chew.onValueChange = [this]
    {
        chewLight.repaint();
        wrapLight.repaint();
    };
    // A copy of CHEW's handler, so WARP's changes repaint both chew lamps too.
    warp.onValueChange = chew.onValueChange;
    bend.onValueChange = [this] { bendLight.repaint(); };
    sideButton.onClick = [this]
    {
        pluginProcessor.sideOpen = true;
        sideView.setVisible(true);
    };

    // Added as a hidden child after the loop, so it sits in front of every other child when shown.
    addChildComponent(sideView);
    sideView.setVisible(pluginProcessor.sideOpen.load());

    setSize(editorWidth, editorHeight);
    // shownLid starts at -1, so this first call always sets the lid pieces.
    showLid(pluginProcessor.lidState.load());
    startTimer(lidTickMs);
    meterTimer.startTimer(meterTickMs);
    preload.release(); // every child holds its own pictures now
}

PluginEditor::~PluginEditor()
{
    // Stopped in the body, before any member is destroyed, so meterTick never reaches a child that
    // is gone.
    meterTimer.stopTimer();
}

void PluginEditor::paint(juce::Graphics& g)
{
    EditorPictures::drawCentred(g, background, getLocalBounds().toFloat());
}

void PluginEditor::resized()
{
    chew.setBounds(112, 85, 140, 524);
    warp.setBounds(345, 85, 134, 524);
    bend.setBounds(577, 89, 128, 533);
    input.setBounds(409, 1392, 68, 69);
    output.setBounds(1117, 1390, 75, 72);
    speaker.setBounds(1010, 68, 136, 48);
    magnetosis.setBounds(755, 318, 47, 65);
    play.setBounds(778, 1395, 166, 74);
    stop.setBounds(642, 1399, 107, 70);
    phaseLight.setBounds(65, 1168, 72, 55);
    glideLight.setBounds(723, 429, 109, 69);
    chewLight.setBounds(139, 688, 103, 39);
    wrapLight.setBounds(366, 686, 101, 43);
    bendLight.setBounds(590, 688, 96, 39);
    meter.setBounds(1352, 1393, 145, 63);
    leftReel.setBounds(952, 947, 81, 84);
    rightReel.setBounds(1248, 948, 81, 82);
    drive.setBounds(131, 851, 131, 112);
    drops.setBounds(299, 851, 131, 112);
    azimuth.setBounds(481, 855, 106, 108);
    bias.setBounds(649, 855, 106, 108);
    highPass.setBounds(114, 994, 163, 129);
    tone.setBounds(305, 1011, 111, 117);
    lowPass.setBounds(456, 994, 161, 129);
    mix.setBounds(639, 1010, 113, 115);
    phase.setBounds(79, 1115, 38, 54);

    // The open lid's pieces are placed from the closed lid: the bar from the lower panel's top
    // rows down to the closed lid's bottom edge, the guard over the left half of that below 845.
    lidOn.setBounds(38, 778, 1525, 443);
    // With the closed lid's bottom at 778 + 443 = 1221, the bar spans y 820 to 1221 (height 401)
    // and x 3 to 1599. If that bottom were above 820, the bar would start there with height 0.
    constexpr int openLidTop = 820;
    constexpr int guardTop = 845;
    const int lidBottom = lidOn.getBottom();
    lidOff.setBounds(3, juce::jmin(lidBottom, openLidTop), 1596,
                     juce::jmax(lidBottom, openLidTop) - openLidTop);
    const int barWidth = lidOff.getWidth();
    // The guard is half the bar, 798 pixels wide from x 3, and runs from y 845 to the bar's
    // bottom, a height of 376. jmax gives a height of 0 when the bar ends above 845.
    lidGuard.setBounds(lidOff.getX(), guardTop, juce::jmin(barWidth, (int)(barWidth * 0.5)),
                       juce::jmax(0, lidOff.getBottom() - guardTop));

    sideButton.setBounds(8, 76, 41, 571);
    sideView.setBounds(getLocalBounds());
}

void PluginEditor::timerCallback()
{
    // Polled because LidOn and LidOff only set the flag, and setStateInformation can change it
    // too.
    showLid(pluginProcessor.lidState.load());
    leftReel.step();
    rightReel.step();
}

void PluginEditor::meterTick()
{
    meter.refresh();
    bend.refresh();
    bendLight.refresh();
    // Runs on the message thread, where the side view can change its labels.
    sideView.applyPendingRequests();
}

// Only a change of the lid flag changes the pieces; an unchanged flag repaints nothing.
void PluginEditor::showLid(bool open)
{
    // The flag compares as 0 or 1, so the initial -1 never matches.
    if ((int)open == shownLid)
        return;
    shownLid = (int)open;
    lidOn.setVisible(!open);
    lidGuard.setVisible(open);
    lidOff.setVisible(open);
    lidOn.repaint();
    lidGuard.repaint();
    lidOff.repaint();
}
