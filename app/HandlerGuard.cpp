#include "app/HandlerGuard.h"

#include "app/ErrorBox.h"
#include "data/Error.h"

#include <exception>

namespace vetrana {

bool runHandler(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const std::exception &error) {
        showErrorBox(errorMessage(error));
    }
    return false;
}

} // namespace vetrana
