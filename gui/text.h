#pragma once
// Text between the forms (byte strings in the system's 8-bit form) and Qt: the local 8-bit
// encoding both ways, and twips to pixels.

#include <QString>
#include <cstdint>
#include <string>

namespace gui {

inline QString qtText(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string formText(const QString& text) { return text.toLocal8Bit().toStdString(); }

inline constexpr int kTwipsPerPixel = 15;
inline int pixels(std::int32_t twips) { return twips / kTwipsPerPixel; }

}  // namespace gui
