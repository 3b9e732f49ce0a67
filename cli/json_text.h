#pragma once
// JSON for other programs: string literals written by hand, since the
// output is a few fixed objects and a library would be a dependency for one
// escaping function.
#include <string>
#include <string_view>

namespace vorn::cli {

// `utf8` as a JSON string literal in double quotes: '"' and '\' escaped,
// control characters (C0 and DEL) as \n, \t ... or \u00XX, every byte that
// is not part of well-formed UTF-8 as \ufffd; everything else, Hangul
// included, as it is.
std::string jsonString(std::string_view utf8);

// A name's bytes as text that tells every name apart, for a name that is not
// well-formed UTF-8 (jsonString shows each of its stray bytes as the same
// \ufffd): every stray byte as "\xNN", every '\' doubled, the rest as it is.
// Empty for a well-formed name, which jsonString already shows as it is.
std::string escapedStrayBytes(std::string_view name);

// The JSON members "path": ... of a file's name, and "path_bytes": ... where
// the name is not well-formed UTF-8.
std::string jsonPathMembers(std::string_view utf8Path);

}  // namespace vorn::cli
