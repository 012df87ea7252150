// The update check's answer: the body the worker received, read into a version or a diagnostic line,
// and the status the message thread makes of the version.
#include "FuzzSupport.h"
#include "QVUpdateManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto answer = QVUpdateManager::readAnswer(data, size, "https://127.0.0.1/answer.json");
    const auto status = QVUpdateManager::statusOf(answer.version);
    // Every answer gives a usable version or says why not.
    if (answer.version.isEmpty() == answer.problem.isEmpty())
        fuzzing::fail("an answer gave both a version and a problem, or neither", answer.version);
    if (answer.version.isNotEmpty() && status == noAnswer)
        fuzzing::fail("an answer's version has no status", answer.version);
    return 0;
}
