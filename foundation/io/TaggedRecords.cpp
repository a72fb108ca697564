#include "foundation/io/TaggedRecords.h"

#include "foundation/io/CFileW.h"

namespace io {

RecordsRead readTaggedRecords(CFileW& file, const RecordReader& readRecord, RecordsEnd end, int32_t* version)
{
    int32_t fileVersion, tag;
    if (!file.readInt32(fileVersion))
        return RecordsRead::Cut;
    if (version)
        *version = fileVersion;
    while (file.readInt32(tag)) {
        if (tag < 0)
            return end == RecordsEnd::Block || file.remaining() == 0 ? RecordsRead::Whole : RecordsRead::Trailing;
        if (!readRecord(tag))
            return RecordsRead::Cut;
    }
    return RecordsRead::Cut; // no end mark
}

} // namespace io
