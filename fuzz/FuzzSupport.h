#pragma once
#include <JuceHeader.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// libFuzzer's entry points, which every target defines.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

class PluginProcessor;
class VivaroriModelAudioProcessor;

// What the fuzz targets share: JUCE's message thread, the processors that live for the whole run,
// and the checks that compare the program's gates with the framework readers they protect.
namespace fuzzing
{
// Sets JUCE up on the calling thread (the message thread from then on). Each target calls it
// from LLVMFuzzerInitialize; the other functions call it too. JUCE is shut down at exit, after
// every object kept with keepUntilExit is destroyed (newest first).
void initialise();

// Calls destroy at exit, before JUCE is shut down and before static objects made until then are
// destroyed (the processors need JUCE's timer thread and message manager until their end).
void destroyAtExit(std::function<void()> destroy);

// Keeps an object until exit; returns it.
template <typename Object> Object& keepUntilExit(Object* object)
{
    destroyAtExit([object] { delete object; });
    return *object;
}

// Delivers every message that is waiting (timers, asynchronous updates) without waiting for
// more, so that nothing piles up between inputs.
void deliverPendingMessages();

// The product processor and the tape engine, each made once and kept for the whole run, as a
// host keeps a plug-in across many state loads.
PluginProcessor& persistentProcessor();
VivaroriModelAudioProcessor& persistentEngine();

// Prints the reason (and the start of the text, when given) and aborts: libFuzzer keeps the input.
[[noreturn]] void fail(const char* reason, const juce::String& text = {});

// Deepest element nesting of an XML tree (the root counts 1); no recursion.
int depthOf(const juce::XmlElement& root);
// Deepest nesting of a value tree as the binary form nests it: every tree and every array in a
// property counts one level. No recursion.
int depthOf(const juce::ValueTree& root);

// When the XML gate accepts the text, the framework's reader must give a tree (it reads what the
// gate accepts) no deeper than the gate's limit; otherwise the target fails. The reader must also
// finish without a sanitizer report, and libFuzzer's -timeout catches a reader that loops.
void checkXmlGate(const juce::String& text);

// When the binary value-tree check accepts the bytes, the framework's reader must give a tree no
// deeper than the check's limit; otherwise the target fails.
void checkValueTreeGate(const void* data, size_t size);

// Prints the reason, what was read first and what was read again from the written-back form (the
// start of each), and aborts.
[[noreturn]] void failRoundTrip(const char* reason, const juce::String& readFirst,
                                const juce::String& readAgain);

// Saves the properties a check accepted and the framework loaded through the framework's own XML
// writer into writtenBack (replacing it); the check must accept that file too, and it must load to
// the same keys and values. Fails otherwise.
void checkPropertiesRoundTrip(juce::PropertiesFile& loaded, const juce::File& writtenBack,
                              bool (*isReadable)(const juce::File&));

// When the tree read again is not equivalent to the tree read first, fails with both.
void checkSameTree(const juce::ValueTree& first, const juce::ValueTree& again, const char* reason);

// The normalised value of every parameter of a processor, in index order.
std::vector<float> parameterValues(juce::AudioProcessor& processor);

// Sets every parameter to its default, so that a state read next sets each value itself rather than
// finding it there already.
void resetParameters(juce::AudioProcessor& processor);

// When a parameter's value is not the one given, fails naming the first such parameter.
void checkParameterValues(juce::AudioProcessor& processor, const std::vector<float>& expected,
                          const char* reason);

// Bytes the program's own writer made must be read by its own reader to what was read before: the
// state the processor restored from an input is written, read again into parameters reset to their
// defaults, and must give the same parameter values and write the same tree.
void checkStateRoundTrip(PluginProcessor& processor);
} // namespace fuzzing
