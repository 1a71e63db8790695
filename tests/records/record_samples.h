// The small records whose exact bytes are known, shared by the record and tool tests.
#pragma once

#include "records/loca.h"
#include "records/player_data.h"
#include "records/scene_data.h"

namespace Samples {

// Builds small records field by field and pairs them with hex text of the bytes they serialize to.
// InitScript and OneText go with constants that hold a whole file, header included, while SoundOn
// and Level1Done go with bare record bytes. A test can therefore write a record and compare hex,
// or parse the hex and compare records. A builder and its constant must change together.
inline Puzzle::Data::Command PlaySoundClick(float delay = 0) {
    Puzzle::Data::Command c;
    c.name = "PlaySound";
    c.args = {"Click"};
    c.delay = delay;
    return c;
}

// One exec group "init" with one unguarded executor running PlaySound("Click").
inline Puzzle::Data::SceneData InitScript() {
    Puzzle::Data::Executor e;
    e.cmds.push_back(PlaySoundClick());
    Puzzle::Data::ExecGroup g;
    g.name = "init";
    g.execs.push_back(e);
    Puzzle::Data::SceneData s;
    s.execs.push_back(g);
    return s;
}
// Matches a file written with an empty define; a longer define would shift the bytes after it.
inline constexpr const char* kInitScriptFile =
    "6F 72 64 FF 01 01 00 00 00 00 0A 00 73 63 65 6E 65 5F 64 61 74 61 02 01 00 01 01 04 00 69 6E "
    "69 74 02 01 00 01 02 01 00 01 01 09 00 50 6C 61 79 53 6F 75 6E 64 02 01 00 05 00 43 6C 69 63 "
    "6B FF FF FF FF";

// Only the default argument gives kSoundOn. With 0 the value field is left out, so the bytes are
// shorter.
inline Puzzle::Data::Settings SoundOn(int value = 1) {
    Puzzle::Data::Setting s;
    s.key = "sound";
    s.value = value;
    Puzzle::Data::Settings all;
    all.data.push_back(s);
    return all;
}
inline constexpr const char* kSoundOn = "01 01 00 01 01 05 00 73 6F 75 6E 64 02 01 00 00 00 FF FF";

inline Puzzle::Data::PlayerData Level1Done() {
    Puzzle::Data::PlayerData p;
    p.puzzles = {"Level_1"};
    Puzzle::Data::Pair pair;
    pair.key = "ab";
    pair.value = "cd";
    p.statuss.push_back(pair);
    return p;
}
inline constexpr const char* kLevel1Done =
    "01 01 00 07 00 4C 65 76 65 6C 5F 31 03 01 00 01 01 02 00 61 62 02 02 00 63 64 FF FF";

inline Loca::Loca OneText() {
    Loca::Language l;
    l.id = "ab";
    l.en = "abc";
    Loca::Loca t;
    t.languages.push_back(l);
    return t;
}
inline constexpr const char* kOneTextFile =
    "6F 72 64 FF 01 01 00 00 00 00 04 00 6C 6F 63 61 01 01 00 01 01 02 00 61 62 03 03 00 61 62 63 "
    "FF FF";

}  // namespace Samples
