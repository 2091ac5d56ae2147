#include "data/platform/TextConverter.h"

#include <iterator>
#include <windows.h>

namespace vetrana {

namespace {

// Windows' code pages of the encodings it has one for, by their IANA names.
struct CodePage
{
    const char *name;
    UINT number;
};

constexpr CodePage codePages[] = {
    {"UTF-8", CP_UTF8},     {"ISO-8859-1", 28591},  {"ISO-8859-2", 28592},  {"ISO-8859-3", 28593},
    {"ISO-8859-4", 28594},  {"ISO-8859-5", 28595},  {"ISO-8859-6", 28596},  {"ISO-8859-7", 28597},
    {"ISO-8859-8", 28598},  {"ISO-8859-9", 28599},  {"ISO-8859-13", 28603}, {"ISO-8859-15", 28605},
    {"IBM866", 866},        {"windows-874", 874},   {"windows-1250", 1250}, {"windows-1251", 1251},
    {"windows-1252", 1252}, {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},
    {"windows-1256", 1256}, {"windows-1257", 1257}, {"windows-1258", 1258}, {"KOI8-R", 20866},
    {"KOI8-U", 21866},      {"EUC-JP", 20932},      {"GB2312", 20936},      {"EUC-KR", 51949},
    {"Shift_JIS", 932},     {"Big5", 950},          {"GBK", 936},           {"GB18030", 54936},
    {"windows-949", 949},
};

UINT codePageNamed(const QByteArray &name)
{
    for (const CodePage &page : codePages)
        if (name.compare(page.name, Qt::CaseInsensitive) == 0)
            return page.number;
    return 0;
}

// UTF-8 and GB18030 carry every character: Windows takes no look-alike rule and reports no
// substitute for them, only a half surrogate pair refused.
bool carriesEveryCharacter(UINT codePage)
{
    return codePage == CP_UTF8 || codePage == 54936;
}

} // namespace

struct TextConverter::Conversion
{
    UINT codePage;
};

TextConverter::TextConverter() = default;

TextConverter::TextConverter(const QByteArray &name)
{
    if (const UINT codePage = codePageNamed(name); codePage != 0 && IsValidCodePage(codePage))
        m_conversion.reset(new Conversion{codePage});
}

TextConverter::~TextConverter() = default;
TextConverter::TextConverter(TextConverter &&) noexcept = default;
TextConverter &TextConverter::operator=(TextConverter &&) noexcept = default;

QString TextConverter::decode(QByteArrayView bytes) const
{
    if (!m_conversion)
        return {};
    const UINT codePage = m_conversion->codePage;
    // Qt's decoders drop a byte order mark at the start; so does this one, so that a text is
    // read alike on every platform.
    if (codePage == CP_UTF8 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (bytes.isEmpty())
        return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t *>(text.data()),
                        length);
    return text;
}

std::optional<QByteArray> TextConverter::encode(const QString &text) const
{
    if (!m_conversion)
        return std::nullopt;
    if (text.isEmpty())
        return QByteArray();
    const UINT codePage = m_conversion->codePage;
    const bool everyCharacter = carriesEveryCharacter(codePage);
    // Without WC_NO_BEST_FIT_CHARS Windows writes "a" for "ā" and tells nobody.
    const DWORD flags = everyCharacter ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL substituted = FALSE;
    BOOL *toldOfSubstitute = everyCharacter ? nullptr : &substituted;
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = static_cast<int>(text.size());
    const int size
        = WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, toldOfSubstitute);
    if (size <= 0 || substituted)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(codePage, flags, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace vetrana
