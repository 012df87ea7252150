#include "TestHome.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

// Runs before every static object of the program: the state below is plain data (zero-initialised,
// with no constructor to run after this file's functions have filled it).
namespace
{
char homeFolder[PATH_MAX];
pid_t owner = 0; // the process that made the temporary folder and removes it

void fail(const char* what)
{
    std::fprintf(stderr, "test home: %s\n", what);
    std::abort();
}

bool setInHome(const char* name, const char* relativePath)
{
    char path[PATH_MAX];
    const auto length = std::snprintf(path, sizeof(path), "%s/%s", homeFolder, relativePath);
    return length > 0 && (std::size_t)length < sizeof(path) && setenv(name, path, 1) == 0;
}

// A HOME that ctest gave the program carries the marker; anything else (the user's home, another
// program's, none) is replaced by a fresh folder.
void makeHomeFolder()
{
    const char* given = std::getenv("HOME");
    const char* marker = std::getenv(testHomeMarker);
    if (given != nullptr && marker != nullptr && given[0] == '/' && std::strcmp(given, marker) == 0 &&
        std::strlen(given) < sizeof(homeFolder))
    {
        std::strcpy(homeFolder, given);
        return;
    }

    const char* temp = std::getenv("TMPDIR");
    if (temp == nullptr || temp[0] != '/')
        temp = "/tmp";
    const auto length = std::snprintf(homeFolder, sizeof(homeFolder), "%s/skrimble-home-XXXXXX", temp);
    if (length <= 0 || (std::size_t)length >= sizeof(homeFolder) || mkdtemp(homeFolder) == nullptr)
        fail("cannot make a temporary folder");
    owner = getpid();
    // Programs this one starts share its folder.
    if (setenv("HOME", homeFolder, 1) != 0 || setenv(testHomeMarker, homeFolder, 1) != 0)
        fail("cannot set HOME");
}

__attribute__((constructor(101))) void isolateHome()
{
    makeHomeFolder();
    // JUCE finds the configuration folder below HOME, fonts below XDG_DATA_HOME; fontconfig and
    // other libraries follow the rest.
    if (!setInHome("XDG_CONFIG_HOME", ".config") || !setInHome("XDG_DATA_HOME", ".local/share") ||
        !setInHome("XDG_CACHE_HOME", ".cache") || !setInHome("XDG_STATE_HOME", ".local/state"))
        fail("cannot set the XDG folders");
    setenv("SKRIMBLE_UPDATE_URL", "off", 1);
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

// After every static object is gone. A forked child that exits leaves its parent's folder alone.
__attribute__((destructor(101))) void removeHome()
{
    if (owner != 0 && owner == getpid())
        nftw(homeFolder, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}
} // namespace

const char* testHomeFolder()
{
    return homeFolder;
}
