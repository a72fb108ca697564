#include "TestUtil.h"

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace testutil {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/paivo-test-XXXXXX";
    if (!::mkdtemp(&tmpl[0]))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir()
{
    const std::string cmd = "rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeFile(const std::string& path, const std::string& bytes)
{
    writeFile(path, Bytes(bytes.begin(), bytes.end()));
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string copyBook(const TempDir& dir, const std::string& name)
{
    const Bytes bytes = readFile(std::string(PAIVO_TESTDATA_DIR) + "/" + name);
    if (bytes.empty())
        throw std::runtime_error("missing test book " + name);
    const std::string target = dir.file(name);
    writeFile(target, bytes);
    return target;
}

std::string runCommand(const std::string& command, int& status)
{
    std::string out;
    status = -1;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int raw = ::pclose(pipe);
    if (raw != -1 && WIFEXITED(raw))
        status = WEXITSTATUS(raw);
    return out;
}

std::vector<std::string> linesOf(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

std::string convertText(const char* to, const char* from, const std::string& bytes, bool skipInvalid)
{
    // Characters are left out whole when the input is UTF-8, where a
    // character's bytes are plain to see; any other input goes through it.
    const bool fromUtf8 = std::string(from) == "UTF-8";
    if (skipInvalid && !fromUtf8)
        return convertText(to, "UTF-8", convertText("UTF-8", from, bytes), true);
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        throw std::runtime_error("iconv_open");
    std::string out(bytes.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = &out[0];
    size_t outLeft = out.size();
    while (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
        if (!skipInvalid || errno != EILSEQ) {
            iconv_close(cd);
            throw std::runtime_error("iconv");
        }
        // Leave out one character: its lead byte and continuation bytes.
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (uint8_t(*in) & 0xC0) == 0x80);
    }
    // A stateful target (BIG5-HKSCS holds a letter back in case a combining
    // mark follows) writes what it holds.
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::string toGb18030(const std::string& utf8) { return convertText("GB18030", "UTF-8", utf8); }

std::string fromGb18030(const std::string& gb18030) { return convertText("UTF-8", "GB18030", gb18030); }

std::string chapteredGb18030Book(int chapters, const char* lineBreak)
{
    std::string utf8;
    for (int c = 1; c <= chapters; ++c) {
        utf8 += "第" + std::to_string(c) + "章 风起" + lineBreak;
        for (int line = 0; line < 40; ++line) {
            utf8 += "　　";
            for (int k = 0; k < 5 + (line * 7 + c) % 23; ++k)
                utf8 += "他走过长长的街道，";
            utf8 += "夜色渐深。";
            utf8 += lineBreak;
        }
    }
    return toGb18030(utf8);
}

std::string toUtf16(const std::string& utf8, bool bigEndian)
{
    return convertText(bigEndian ? "UTF-16BE" : "UTF-16LE", "UTF-8", utf8);
}

std::string nonEmptyLines(const std::string& utf8)
{
    std::string text, line;
    for (char c : utf8) {
        if (c == '\r' || c == '\n') {
            if (!line.empty())
                text += line + "\n";
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        text += line + "\n";
    return text;
}

} // namespace testutil
