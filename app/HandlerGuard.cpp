#include "app/HandlerGuard.h"

#include "app/ErrorBox.h"
#include "data/Error.h"

#include <QString>

#include <exception>

namespace vetrana {

bool runHandler(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const Error &error) {
        showErrorBox(error.message());
    } catch (const std::exception &error) {
        showErrorBox(QString::fromUtf8(error.what()));
    }
    return false;
}

} // namespace vetrana
