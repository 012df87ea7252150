#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "QVProcessor.h"
#include "TestHome.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{
// Every file and folder below the given one, by relative path, with the files' contents.
juce::String snapshot(const juce::File& folder)
{
    juce::StringArray entries;
    for (const auto& entry :
         juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        entries.add(file.getRelativePathFrom(folder) + ": " +
                    (file.isDirectory() ? juce::String("(folder)") : file.loadFileAsString()));
    }
    entries.sort(false);
    return entries.joinIntoString("\n");
}

// Starts this program with the given arguments and environment, its output going to a file;
// returns its exit status.
int runSelf(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const juce::File& output)
{
    std::vector<char*> argv{const_cast<char*>("/proc/self/exe")};
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto outputPath = output.getFullPathName().toStdString();
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const auto spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

// The shell folder is fixed during static initialisation: it lies in the home the program runs with.
TEST(TestHome, TheShellFolderIsInTheProgramsHome)
{
    const juce::File home(testHomeFolder());
    EXPECT_EQ(juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName(),
              home.getFullPathName());
    EXPECT_TRUE(QVProcessor::location.isAChildOf(home)) << QVProcessor::location.getFullPathName();
}

// A test program started by hand, with a user's HOME and XDG folders and without the test runner's
// marker, works in a temporary home of its own and removes it at exit: the settings tests (which
// remove the engine's settings folder) leave the user's home as it was.
TEST(TestHome, AProgramStartedByHandLeavesTheUsersHomeAlone)
{
    const auto folder = juce::File(testHomeFolder()).getNonexistentChildFile("started-by-hand", "");
    const auto user = folder.getChildFile("user");
    const auto temp = folder.getChildFile("tmp");
    ASSERT_TRUE(temp.createDirectory());
    for (const auto* path : {".config/TarnwickDSP/keep", ".config/Quorvane/Skrimble/QVSkrimble.settings",
                             ".config/Quorvane/Skrimble/Presets/User/Mine.preset"})
    {
        const auto sentinel = user.getChildFile(path);
        ASSERT_TRUE(sentinel.getParentDirectory().createDirectory());
        ASSERT_TRUE(sentinel.replaceWithText(path));
    }
    const auto before = snapshot(user);

    std::vector<std::string> environment;
    for (auto** variable = environ; *variable != nullptr; ++variable)
    {
        const juce::String entry(*variable);
        const auto name = entry.upToFirstOccurrenceOf("=", false, false);
        if (name != "HOME" && name != testHomeMarker && name != "TMPDIR" && !name.startsWith("XDG_"))
            environment.push_back(entry.toStdString());
    }
    const auto home = user.getFullPathName().toStdString();
    for (const auto& variable :
         {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
          "XDG_CACHE_HOME=" + home + "/.cache", "XDG_STATE_HOME=" + home + "/.local/state",
          "TMPDIR=" + temp.getFullPathName().toStdString()})
        environment.push_back(variable);

    const auto output = folder.getChildFile("output.txt");
    const auto status =
        runSelf({"--gtest_filter=GlobalSettings.*:SettingsFile.*:TestHome.TheShellFolderIsInTheProgramsHome"},
                environment, output);
    const auto log = output.loadFileAsString();
    EXPECT_EQ(status, 0) << log;
    EXPECT_TRUE(log.contains("[       OK ] GlobalSettings.TheFirstEngineWritesTheDefaultFileOnce")) << log;
    EXPECT_TRUE(log.contains("[       OK ] TestHome.TheShellFolderIsInTheProgramsHome")) << log;

    EXPECT_EQ(snapshot(user), before);
    EXPECT_EQ(temp.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0)
        << "the temporary home is left";
    folder.deleteRecursively();
}
