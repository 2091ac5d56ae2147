#include "data/Error.h"
#include "report/PageFile.h"

#include <cstddef>
#include <cstdint>

// Any bytes either parse into pages that serialize back to the same bytes, or are refused
// with an Error; nothing else may happen.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const std::vector<vetrana::Page> pages = vetrana::PageFile::parse(bytes);
        if (vetrana::PageFile::serialize(pages) != bytes)
            __builtin_trap();
    } catch (const vetrana::Error &) {
    }
    return 0;
}
