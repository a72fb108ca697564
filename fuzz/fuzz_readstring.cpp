// io::CFileW::readString on arbitrary bytes: the file is read as a sequence
// of string records, narrow or wide as the bits of the first byte say, until
// a read fails. A count the rest of the file cannot supply must fail without
// allocating for it; every string read is terminated and no longer than the
// bytes it came from.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader in(data, size);
    const uint8_t kinds = in.byte(); // bit i: record i is wide (records from 8 on: narrow)
    const std::string path = fuzz::workFile("records");
    fuzz::writeFile(path, in.rest(), in.restSize());

    io::CFileW file;
    fuzz::check(file.open(io::CFileW::ModeRead, io::utf8ToWideString(path.c_str())), "the file opens");
    int64_t left = int64_t(in.restSize());
    for (int record = 0;; ++record) {
        const bool wide = record < 8 && (kinds >> record) & 1;
        bs::nstring narrow("unchanged");
        bs::wstring units(u"unchanged");
        const bool ok = wide ? file.readString(units) : file.readString(narrow);
        const uint32_t n = wide ? units.length() : narrow.length();
        if (!ok) {
            fuzz::check(wide ? units == bs::wstring(u"unchanged") : narrow == bs::nstring("unchanged"),
                        "a failed read leaves the string as it was");
            break;
        }
        const int64_t bytes = 4 + int64_t(n) * (wide ? 2 : 1);
        fuzz::check(bytes <= left, "a record is no longer than what remained of the file");
        fuzz::check(wide ? units.c_str()[n] == 0 : narrow.c_str()[n] == 0, "a string read is terminated");
        left -= bytes;
        fuzz::check(file.remaining() == left, "the file is positioned after the record");
    }
    return 0;
}
