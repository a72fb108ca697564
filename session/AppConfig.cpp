#include "session/AppConfig.h"

#include "foundation/io/TextCodec.h"

#ifndef PAIVO_SERVICE_BASE
#define PAIVO_SERVICE_BASE "http://books.paivo.invalid/novel/"
#endif

AppConfig::AppConfig() : serviceBase(io::utf8ToWideString(PAIVO_SERVICE_BASE)) {}
