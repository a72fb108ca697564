#include "session/AppConfig.h"

#include "foundation/io/TextCodec.h"

#ifndef PAIVO_SERVICE_BASE
#define PAIVO_SERVICE_BASE "http://books.paivo.invalid/novel/"
#endif

namespace {

AppConfig* instance = nullptr;

} // namespace

AppConfig::AppConfig() : serviceBase(io::utf8ToWideString(PAIVO_SERVICE_BASE)) {}

AppConfig& appConfig()
{
    if (!instance)
        instance = new AppConfig;
    return *instance;
}

void releaseAppConfig()
{
    delete instance;
    instance = nullptr;
}
