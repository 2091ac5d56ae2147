#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vetrana {

namespace {

// Texts of Qt's print and file dialogs that Qt's Hungarian translation leaves in English.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        static const struct
        {
            const char *english;
            const char *hungarian;
        } texts[] = {
            {"Pages", "Oldalak"},
            {"Double Sided Printing", "Kétoldalas nyomtatás"},
            {"Off", "Ki"},
            {"Long side binding", "Hosszú oldali kötés"},
            {"Short side binding", "Rövid oldali kötés"},
            {"Advanced", "Speciális"},
            {"There are conflicts in some options. Please fix them.",
             "Néhány beállítás ütközik egymással. Kérjük, javítsa őket."},
            {"Folder", "Mappa"},
        };
        for (const auto &text : texts)
            if (qstrcmp(sourceText, text.english) == 0)
                return QString::fromUtf8(text.hungarian);
        return {};
    }

    bool isEmpty() const override { return false; }
};

} // namespace

bool installQtTranslations(const QLocale &locale)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    if (!QCoreApplication::installTranslator(translator))
        return false;
    if (locale.language() == QLocale::Hungarian)
        QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    return true;
}

} // namespace vetrana
