// File names made from a person's name: only letters, digits and dots, accented Latin letters
// spelled out ("Å" is "Aa", "Ø" is "Oe"), everything else left out.
#pragma once

#include <string>
#include <string_view>

namespace vl {

// `utf8` reduced to ".", "0".."9", "A".."Z", "a".."z" and the spelled-out Latin-1 letters;
// spaces, underscores and every other character are dropped. "Åsa Ølby" gives "AasaOelby".
std::string SafeFileName(std::string_view utf8);

}  // namespace vl
