// The board's bitmap-number labels: glyph pictures named by a pattern ("brk2_%c.png"), looked up through a
// shared frame cache. Main thread only.
#pragma once

#include <string>

class NvFrameCache;
class NvLabelImage;

NvLabelImage* createBrkFont(const std::string& pattern, NvFrameCache* glyphs);
