#pragma once
// The one reader of the tagged-record files the reader keeps: a 32-bit
// version, then records that each open with a 32-bit tag, then a negative tag
// as the end mark. A record's payload is read by the format (readRecord);
// a tag it does not know has no payload, so a later version can add records
// that an older reader passes over.
//
// A file counts as read whole only when its end mark arrives and, for a file
// of its own, nothing follows it: bytes after the end mark mean that a tag
// was damaged into a negative number (one flipped bit does it) and the
// records after it were never read, so the caller must treat the file as read
// in part and keep a copy before replacing it.

#include <cstdint>
#include <functional>

namespace io {

class CFileW;

enum class RecordsRead {
    Whole,    // the end mark arrived (last in the file, where that is asked for)
    Cut,      // the file ended inside the version or a record, or before an end mark
    Trailing, // an end mark with bytes after it
};

// Reads the payload of a record with tag; false when the file ends inside it.
using RecordReader = std::function<bool(int32_t tag)>;

// Where the records end: at the file's end, or inside a larger file (a block
// of records within another format) where more follows the end mark.
enum class RecordsEnd { AtFileEnd, Block };

// Reads the version (into version, when given) and then the records up to the
// end mark.
RecordsRead readTaggedRecords(CFileW& file, const RecordReader& readRecord, RecordsEnd end = RecordsEnd::AtFileEnd,
                              int32_t* version = nullptr);

} // namespace io
