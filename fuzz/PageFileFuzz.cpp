#include "data/Error.h"
#include "report/pages/PageFile.h"

#include <QCryptographicHash>

#include <cstddef>
#include <cstdint>

// The input is a saved-pages file without its closing checksum, which is added here, so the
// fuzzer reaches the reader behind it. Any bytes either parse into pages that serialize back
// to the same bytes, or are refused with an Error; nothing else may happen.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bytes.append(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    try {
        const vetrana::PageStore pages = vetrana::PageFile::parse(bytes);
        if (vetrana::PageFile::serialize(pages) != bytes)
            __builtin_trap();
    } catch (const vetrana::Error &) {
    }
    return 0;
}
