// WebView2.h includes "EventToken.h" in the letter case of Microsoft's SDK;
// MinGW-w64 ships the same header in lower case, and Linux file names are
// case-sensitive.
#pragma once
#include <eventtoken.h>
