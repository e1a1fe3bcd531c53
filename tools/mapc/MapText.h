// The readable text form of a map file, one line per header field and per entity record, and back.
#pragma once

#include <string>
#include <vector>

#include "game/maps/MapFile.h"

namespace th {

// Text with exact float values, so that text -> binary gives the same bytes again.
std::string MapToText(const MapDocument& map);
// False with a message naming the line when the text is not a map.
bool MapFromText(const std::string& text, MapDocument& map, std::string& error);
// The kind number of a keyword ("path", "turnpoint", ...) or of a number, -1 when neither.
int KindFromText(const std::string& word);
const char* KindKeyword(int kind);

} // namespace th
