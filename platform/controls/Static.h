// The static text control (class "STATIC"): a line or block of text, the
// window's own text, aligned by SS_LEFT, SS_CENTER or SS_RIGHT. With
// SS_NOTIFY a tap sends STN_CLICKED to the parent. It is described with its
// "text" and "align" and drawn by the screen from them.
#pragma once

namespace platform {

inline constexpr char16_t kStaticClass[] = u"STATIC";

} // namespace platform
