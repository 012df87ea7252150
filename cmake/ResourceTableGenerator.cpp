// Writes a compiled-in resource table: one header declaring the named byte arrays, their
// sizes, the parallel name lists and the two lookup functions; one source file per resource
// holding its bytes (followed by a zero byte the size does not count); and one source file
// holding the lists and the lookups.
//
// Usage: ResourceTableGenerator <namespace> <output folder> <name>=<file> ...
// The resources appear in the table in the order given. A file is rewritten only when its
// content changes, so an unchanged resource is not compiled again.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One table entry: name is the C++ identifier and the lookup key, path is the file read, fileName
// is its last path component as listed in originalFilenames, and hash is the key the generated
// switch matches.
struct Resource
{
    std::string name;
    std::string path;
    std::string fileName;
    std::vector<unsigned char> bytes;
    std::uint32_t hash = 0;
};

// Must compute exactly what the generated getNamedResource computes at run time: each char is
// taken as signed, widened to int, then wrapped to unsigned, so bytes above 127 count as negative
// values, and overflow wraps modulo 2^32. For "ab": 0*31+97 = 97, then 97*31+98 = 3105.
std::uint32_t hashOf(const std::string& name)
{
    std::uint32_t hash = 0;
    for (const char c : name)
        hash =
            31u * hash + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return hash;
}

// Replaces the contents of bytes with the whole file read raw; false when the file cannot be
// opened or a read error occurs. An empty file gives true and no bytes.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Returns true without touching a file that already holds exactly text, so its timestamp stays and
// the build does not recompile it; otherwise the file is truncated and written, and true means the
// stream is still good.
bool writeIfChanged(const std::string& path, const std::string& text)
{
    std::vector<unsigned char> existing;
    if (readFile(path, existing) && std::string(existing.begin(), existing.end()) == text)
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Backslash-escapes quotes and backslashes so a file name can sit inside a generated string
// literal.
std::string escaped(const std::string& text)
{
    std::string result;
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result;
}

// One data file: the bytes as decimal literals, 32 to a line, then the extra 0 that the header's
// Size constant leaves out, then the named pointer to them. The array is static, so every data
// file can call it resourceBytes without a link clash.
std::string dataSource(const std::string& ns, const Resource& r)
{
    std::ostringstream out;
    out << "// Generated resource data: " << r.fileName << "\n\n"
        << "namespace " << ns << "\n{\n"
        << "static const unsigned char resourceBytes[] = {";
    for (std::size_t i = 0; i < r.bytes.size(); ++i)
    {
        if (i % 32 == 0)
            out << "\n";
        out << static_cast<unsigned>(r.bytes[i]) << ',';
    }
    out << "\n0 };\n\n"
        << "extern const char* " << r.name << ";\n"
        << "const char* " << r.name << " = (const char*) resourceBytes;\n"
        << "} // namespace " << ns << "\n";
    return out.str();
}

// The Size constants are const ints at namespace scope, which gives each including file its own
// copy and lets the header define them. namedResourceListSize counts the resources, not the null
// entries that end the two lists.
std::string header(const std::string& ns, const std::vector<Resource>& resources)
{
    std::ostringstream out;
    out << "// Generated resource table " << ns << ".\n#pragma once\n\nnamespace " << ns << "\n{\n";
    for (const auto& r : resources)
        out << "    extern const char* " << r.name << ";\n"
            << "    const int " << r.name << "Size = " << r.bytes.size() << ";\n\n";
    out << "    // Number of resources in the table.\n"
        << "    const int namedResourceListSize = " << resources.size() << ";\n\n"
        << "    // The resources' names, in table order.\n"
        << "    extern const char* namedResourceList[];\n\n"
        << "    // The file names the resources were made from, parallel to namedResourceList.\n"
        << "    extern const char* originalFilenames[];\n\n"
        << "    // The bytes of the resource with the given name and their count; null and 0 when\n"
        << "    // no resource has a name with the same hash.\n"
        << "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n\n"
        << "    // The file name of the resource with exactly this name, or null.\n"
        << "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n"
        << "}\n";
    return out.str();
}

// The emitted getNamedResource switches on the hash alone: a null or empty name hashes to 0 and
// skips the switch, which is why main refuses a name hashing to 0 (it could never be found); and
// duplicate case labels would not compile, which is why main refuses a shared hash.
std::string tableSource(const std::string& ns, const std::string& headerName,
                        const std::vector<Resource>& resources)
{
    std::ostringstream out;
    out << "// Generated resource table " << ns << ".\n#include \"" << headerName << "\"\n\n"
        << "namespace " << ns << "\n{\n"
        << "const char* namedResourceList[] = {\n";
    for (const auto& r : resources)
        out << "    \"" << r.name << "\",\n";
    // Both lists end with nullptr after the last entry, so they can be walked without the size.
    out << "    nullptr\n};\n\n"
        << "const char* originalFilenames[] = {\n";
    for (const auto& r : resources)
        out << "    \"" << escaped(r.fileName) << "\",\n";
    out << "    nullptr\n};\n\n"
        << "const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)\n{\n"
        << "    unsigned int hash = 0;\n\n"
        << "    if (resourceNameUTF8 != nullptr)\n"
        << "        while (*resourceNameUTF8 != 0)\n"
        << "            hash = 31u * hash + (unsigned int) (int) (signed char) *resourceNameUTF8++;\n\n"
        << "    if (hash != 0)\n"
        << "    {\n"
        << "        switch (hash)\n        {\n";
    // Labels are written in hex and the stream is put back to decimal straight after, since
    // numBytes and everything later must stay decimal.
    for (const auto& r : resources)
        out << "            case 0x" << std::hex << r.hash << std::dec << "u:  numBytes = " << r.bytes.size()
            << "; return " << r.name << ";\n";
    // The emitted name comparison stops at the first differing character or at the end of the
    // listed name; a match needs both strings to end together, so "ab" does not match "abc".
    out << "            default: break;\n        }\n    }\n\n"
        << "    numBytes = 0;\n    return nullptr;\n}\n\n"
        << "const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n{\n"
        << "    if (resourceNameUTF8 == nullptr)\n        return nullptr;\n\n"
        << "    for (int i = 0; i < namedResourceListSize; ++i)\n"
        << "    {\n"
        << "        const char* a = namedResourceList[i];\n"
        << "        const char* b = resourceNameUTF8;\n"
        << "        while (*a != 0 && *a == *b)\n        {\n            ++a;\n            ++b;\n        }\n"
        << "        if (*a == *b)\n            return originalFilenames[i];\n"
        << "    }\n\n"
        << "    return nullptr;\n}\n"
        << "} // namespace " << ns << "\n";
    return out.str();
}

// "art/knob.png" gives "knob.png"; a path with no slash of either kind is returned whole.
std::string fileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

int main(int argc, char** argv)
{
    // Exits with 2 on usage errors and 1 on read, hash or write failures; the namespace and folder
    // alone, with no pairs, make an empty table.
    if (argc < 3)
    {
        std::cerr << "usage: ResourceTableGenerator <namespace> <output folder> <name>=<file> ...\n";
        return 2;
    }

    const std::string ns = argv[1];
    const std::string outDir = argv[2];
    std::vector<Resource> resources;
    std::map<std::uint32_t, std::string> hashes;

    for (int i = 3; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Splits at the first '=', so the path may itself contain '='; a leading '=' would leave
        // an empty name and is refused.
        const auto eq = arg.find('=');
        if (eq == std::string::npos || eq == 0)
        {
            std::cerr << "ResourceTableGenerator: expected <name>=<file>, got \"" << arg << "\"\n";
            return 2;
        }

        Resource r;
        r.name = arg.substr(0, eq);
        r.path = arg.substr(eq + 1);
        r.fileName = fileNameOf(r.path);
        r.hash = hashOf(r.name);
        if (!readFile(r.path, r.bytes))
        {
            std::cerr << "ResourceTableGenerator: cannot read \"" << r.path << "\"\n";
            return 1;
        }
        if (r.hash == 0)
        {
            std::cerr << "ResourceTableGenerator: the name " << r.name << " hashes to 0\n";
            return 1;
        }
        // The map keeps the first name seen for each hash, so the message can name both colliding
        // resources.
        if (auto [it, inserted] = hashes.emplace(r.hash, r.name); !inserted)
        {
            std::cerr << "ResourceTableGenerator: " << r.name << " and " << it->second << " share a hash\n";
            return 1;
        }
        resources.push_back(std::move(r));
    }

    const std::string headerName = ns + ".h";
    // Each write is made before "&& ok" is evaluated, so every file is still attempted after one
    // fails, and ok ends false if any did.
    bool ok = writeIfChanged(outDir + "/" + headerName, header(ns, resources));
    ok = writeIfChanged(outDir + "/" + ns + ".cpp", tableSource(ns, headerName, resources)) && ok;
    // Data files are named <namespace>_<name>.cpp; the header and the table file take the
    // namespace name alone.
    for (const auto& r : resources)
        ok = writeIfChanged(outDir + "/" + ns + "_" + r.name + ".cpp", dataSource(ns, r)) && ok;

    if (!ok)
    {
        std::cerr << "ResourceTableGenerator: cannot write into \"" << outDir << "\"\n";
        return 1;
    }
    return 0;
}
