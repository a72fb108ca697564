#include "TestReader.h"

#include <memory>

namespace testutil {

namespace {

std::unique_ptr<Reader>& current()
{
    static std::unique_ptr<Reader> reader;
    return reader;
}

} // namespace

Reader& theReader()
{
    if (!current())
        current() = std::make_unique<Reader>();
    return *current();
}

void endReader() { current().reset(); }

void quitReader()
{
    if (current())
        current()->shutdown();
    endReader();
}

} // namespace testutil
