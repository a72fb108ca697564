#pragma once
// QtFontPicker: the font command's choice through a real QFontDialog,
// initialised from the current reading font.

#include "platform/FontPicker.h"

class QWidget;

class QtFontPicker : public platform::FontPicker {
public:
    explicit QtFontPicker(QWidget* parent) : parent_(parent) {}
    bool pick(platform::LogFont& inOut) override;

private:
    QWidget* parent_;
};
