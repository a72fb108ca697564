#pragma once
// Handing text between the core's UTF-16 strings and QString (both UTF-16:
// a copy at most).

#include "foundation/bs/String.h"

#include <QString>

inline QString toQString(const bs::wstring& s)
{
    return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.length()));
}

inline bs::wstring toWide(const QString& s)
{
    return bs::wstring(reinterpret_cast<const char16_t*>(s.utf16()), uint32_t(s.size()));
}
