/*
 * Holds what the command line knows about each module command: its help text, the check for its
 * argument and the rule for naming its copy source. Lookups go through findCommand, which scans
 * the one table that commandTable builds. checkCommandArgument runs a row's checker and completes
 * its error text, while workedOn uses the row's source rule to fill in the report. The help texts
 * describe the same limits that the checkers enforce and the same source that workedOn names, so a
 * change to one usually needs a change to the other.
 */
#include "command_table.h"

namespace engine {

namespace {

// The checkers share one contract: true leaves error alone, and false fills it with a phrase that
// starts with a verb, because checkCommandArgument puts the command's name in front.
bool noArgument(std::string_view argument, std::string &error)
{
    if (argument.empty()) return true;
    // For Clear_APSL=1 the user finally reads "Clear_APSL takes no argument (tessivane help
    // Clear_APSL)".
    error = "takes no argument";
    return false;
}

// The module reads the mask as atoi would and copies everything for what is not 1 to 7: only
// those numbers are taken here, so that a typing error is not run as 7.
bool copyMask(std::string_view argument, std::string &error)
{
    // The length test comes first, so argument[0] is never read from an empty view and "12" or
    // "07" is refused. "5" passes and means 1 + 4, surface and sketch colour.
    if (argument.size() == 1 && argument[0] >= '1' && argument[0] <= '7') return true;
    error = "takes a number from 1 to 7 (1 surface, 2 part, 4 sketch colour, added up), not \"" +
            std::string(argument) + "\"";
    return false;
}

// The module takes exactly "X" and "Z" and aims every other text at +Y: Y is taken for that.
bool worldAxis(std::string_view argument, std::string &error)
{
    // The comparison is exact: "x", "-Z" and "X " are refused here instead of quietly becoming +Y
    // in the module.
    if (argument == "X" || argument == "Y" || argument == "Z") return true;
    error = "takes the axis X, Y or Z (capital letters), not \"" + std::string(argument) + "\"";
    return false;
}

// The raw string starts right after its opening delimiter, so the title is the first line with no
// blank line above it, and the text ends with a line break. Quotes and backslashes need no
// escapes; only the closing delimiter with its quote ends the literal. In the message lists of
// these texts, a pair such as "err" / "layer" stands for the two strings of one host message, and
// a single string for a message without a second one.
const char *const kClearApsl = R"help(Clear_APSL: erases the values of the "APS.Level" map

usage: tessivane run FILE --select pol:... Clear_APSL

Removes the values of the APSL map named "APS.Level" from every corner of the
selected polygons of the foreground layers: each corner's per-polygon value
and its point's own value.

argument: none
panel:    none

messages (a warning or an error fails the step: exit status 5):
  info "Not found entry" / "APSL"
      the object has no APSL map at all; nothing changed
  warning "Not found" / "APS.Level"
      the object has APSL maps, but none named "APS.Level"; nothing changed
  info "Eliminated" / "APS.Level"
      values were removed
  info "Not assigned" / "APS.Level"
      no corner of the selected polygons had a value; nothing changed

example:
  tessivane run head.lwo --select pol:all Clear_APSL -o head-clean.lwo
)help";

// NAME is read by parseAnswer, so a map that is really called "cancel" or "#2" must be given as
// "=cancel" or "=#2". The plain forms would end the command or take the second preset.
const char *const kClearNorm = R"help(Clear_NORM: erases the values of a normal map

usage: tessivane run FILE --select pol:... [--answer NAME] Clear_NORM

Removes the values of one NORM map from every corner of the selected polygons
of the foreground layers: each corner's per-polygon value and its point's own
value.

argument: none
panel "Erase NORM": a field "vmap" for the map's name, with the object's NORM
  maps as presets; it starts with the first of them. --answer NAME names the
  map (it need not be a preset), #N takes preset N, cancel ends the command
  without a message and without a change.

messages (a warning or an error fails the step: exit status 5):
  warning "blank name"
      the field was emptied; nothing changed
  warning "Not found" / NAME
      the object has no NORM map of that name; nothing changed
  info "Eliminated" / NAME
      values were removed
  info "Not assigned" / NAME
      no corner of the selected polygons had a value; nothing changed
  error "err"
      out of memory, or the panel gave back no text; nothing changed

example:
  tessivane run tile.lwo --select pol:all --answer Normals Clear_NORM -o out.lwo
)help";

// With no messages at all, success and an empty selection look alike to the user, which is why the
// text says outright that both are silent.
const char *const kClearSketchCol = R"help(Clear_SketchCol: removes the sketch colour of the selected polygons

usage: tessivane run FILE --select pol:... Clear_SketchCol

Removes the sketch colour, the COLR polygon tag, from every selected polygon
of the foreground layers. Other tags, the surface and the points stay.

argument: none
panel:    none
messages: none, in every case; with no polygon selected nothing changes

example:
  tessivane run rig.lwo --layer 2 --select pol:all Clear_SketchCol -o out.lwo
)help";

// Two readings of MASK are described and must stay apart: copyMask's strict 1 to 7, and the
// module's looser one, reached with --raw-arguments. In the example, 5 is 1 + 4, so the part tags
// of the other polygons stay as they are. The source paragraph matches the Polygon case in
// workedOn, which names a source only from two selected polygons on, the same limit as the "need 2
// or more" warning.
const char *const kCopyPtag = R"help(Copy_PTag: copies surface, part and sketch colour between polygons

usage: tessivane run FILE --select pol:... Copy_PTag[=MASK]

Among the selected polygons of the foreground layers, the last one the host
delivers is the source: the highest selected index of the last foreground
layer that holds a selected polygon (the report names it as "source"). Its
surface, part (PART tag) and sketch colour (COLR tag) are copied to every
other selected polygon; a part or sketch colour the source lacks is removed
from them.

argument: MASK, a number from 1 to 7 choosing what is copied, added up from
  1 the surface, 2 the part, 4 the sketch colour; without one, all three (7).
  With --raw-arguments any text goes to the module as typed, which reads a
  number from it as C's atoi does (leading blanks, a sign, the digits up to
  the first other character; none gives 0): 1 to 7 is the mask, any other
  number copies all three, so "abc", "0" and "8" copy all three and "5x"
  copies the surface and the sketch colour.
panel:    none

messages (a warning or an error fails the step: exit status 5):
  warning "need 2 or more"
      fewer than two polygons are selected; nothing changed
  error "err"
      out of memory; nothing changed
  (none when the tags were copied)

example:
  tessivane run rig.lwo --layer 2 --select pol:0-3 Copy_PTag=5 -o out.lwo
)help";

// This command works from the first selected skelegon but copies nothing between elements, so its
// row has CopySource::None and workedOn sets no source for it.
const char *const kSelBoneWght = R"help(Sel_BoneWGHT: makes a skelegon's weight map the current one

usage: tessivane run FILE --select pol:... Sel_BoneWGHT

Finds the first selected skelegon (BONE polygon) in the host's order, the
lowest selected index, and makes the weight map its BNWT tag names the host's
current weight map. The mesh never changes.

argument: none
panel:    none

messages (a warning or an error fails the step: exit status 5):
  info "Not found WeightMap"
      the object has no weight map at all
  warning "Need Select"
      no polygon is selected
  warning "Not found Skelegon"
      no selected polygon is a skelegon
  warning "Not assigned WeightMap"
      the skelegon has no BNWT tag
  info "Selected" / NAME
      the weight map NAME is now the current weight map
  (none when the host has no weight map of the name the tag gives)

example:
  tessivane run rig.lwo --select pol:1 Sel_BoneWGHT
)help";

// The messages come from two places. activateSetNorm gives the layer warning and "err" / "layer",
// the latter both when the layer list cannot be stored and when memory runs out during the
// computation. pickVMapName gives "blank name" and the plain "err". A change to a message in
// either function has to be repeated here.
const char *const kSetNorm = R"help(Set_NORM: writes smooth normals to a normal map

usage: tessivane run FILE [--layer N] --select pol:... [--answer NAME] Set_NORM

Computes a smooth normal for every point of the single foreground layer, the
normalised sum of the face normals of the layer's polygons that use it, and
writes it as a per-polygon value of a NORM map on every corner of the
selected polygons with more than two corners.

argument: none
panel "Set NORM": a field "vmap" for the map's name, with the object's NORM
  maps as presets; it starts with the first of them. --answer NAME names the
  map: an existing one is overwritten on those corners, a new name makes a new
  map. #N takes preset N, cancel ends the command without a change.

messages (a warning or an error fails the step: exit status 5):
  warning "only for 1 Layer"
      more than one layer is in the foreground (--layer N picks one);
      nothing changed
  warning "blank name"
      the field was emptied; nothing changed
  error "err" / "layer", error "err"
      out of memory, or the panel gave back no text; nothing changed
  (none when the normals were written, or when no polygon was selected)

example:
  tessivane run tile.lwo --select pol:all --answer Smooth Set_NORM -o out.lwo
)help";

// This command depends on an earlier step of the same run, so the example puts CpyVC_RGBMap before
// it. The final info message is no proof of success, since it also follows the two warnings about
// a source without a value. The source paragraph matches the ModeElement case in workedOn.
const char *const kCopyVertCol = R"help(Copy_VertCol: copies a vertex colour to the other selected elements

usage: tessivane run FILE [--mode points] --select ... Copy_VertCol

Copies one value of the colour map chosen earlier in the same run with
CpyVC_RGBMap or CpyVC_RGBAMap. The source is the last selected element the
host delivers: the highest selected index of the last foreground layer that
holds a selected one (the report names it as "source"). In points mode
(--mode points, pnt:...) its value goes to every other selected point; in
polygons mode (pol:...) the value of its first corner goes to every corner of
every other selected polygon, as a per-polygon value.

argument: none
panel:    none

messages (a warning or an error fails the step: exit status 5):
  info "need Pnt or Pol mode."
      the selection mode is neither points nor polygons; nothing changed
  warning "need VertColorMap Select."
      no colour map was chosen before in this run; nothing changed
  warning "need 2 or more"
      fewer than two elements are selected in the mode; nothing changed
  warning "Last Point havent VCOL", warning "Last Pol/1stPnt havent VCOL"
      the source has no value in the map; nothing changed
  error "err"
      out of memory; nothing changed
  info NAME
      the colour map that was used, after the copy and after the two
      warnings about the source

example:
  tessivane run tile.lwo --answer Paint CpyVC_RGBMap --select pol:all
      Copy_VertCol -o out.lwo
)help";

// The blank in "RGB " belongs to the type: LWID codes have four characters, so it must not be
// trimmed. "#1" is the first list entry, which parseAnswer stores as index 0.
const char *const kCpyVcRgbMap = R"help(CpyVC_RGBMap: chooses the RGB colour map for Copy_VertCol

usage: tessivane run FILE [--answer NAME] CpyVC_RGBMap ... Copy_VertCol

Lets the user choose one of the object's "RGB " colour maps (three
components); the choice is kept for Copy_VertCol in later steps of the same
run, until another choice replaces it. The mesh never changes.

argument: none
panel "Sel VertColorMap 3": a list of the object's "RGB " maps; it shows the
  first of them. --answer NAME picks the map of that name, #N entry N, cancel
  keeps the earlier choice. Without such maps the panel is not shown.

messages (a warning or an error fails the step: exit status 5):
  info "Not found entry"
      the object has no "RGB " map; the choice stays as it was
  info NAME
      the map NAME is now the choice
  error "err"
      out of memory; the choice stays as it was

example:
  tessivane run tile.lwo --answer Paint CpyVC_RGBMap --select pol:all
      Copy_VertCol -o out.lwo
)help";

// Differs from the RGB text in map type, component count and panel title. Both commands set the
// same kept choice, so the later one in a run decides what Copy_VertCol uses.
const char *const kCpyVcRgbaMap = R"help(CpyVC_RGBAMap: chooses the RGBA colour map for Copy_VertCol

usage: tessivane run FILE [--answer NAME] CpyVC_RGBAMap ... Copy_VertCol

Lets the user choose one of the object's RGBA colour maps (four components);
the choice is kept for Copy_VertCol in later steps of the same run, until
another choice replaces it. The mesh never changes.

argument: none
panel "Sel VertColorMap 4": a list of the object's RGBA maps; it shows the
  first of them. --answer NAME picks the map of that name, #N entry N, cancel
  keeps the earlier choice. Without such maps the panel is not shown.

messages (a warning or an error fails the step: exit status 5):
  info "Not found entry"
      the object has no RGBA map; the choice stays as it was
  info NAME
      the map NAME is now the choice
  error "err"
      out of memory; the choice stays as it was

example:
  tessivane run tile.lwo --answer Glow CpyVC_RGBAMap --select pol:all
      Copy_VertCol -o out.lwo
)help";

// By the rule given here, corner values 1, 2, 3 of a triangle become 2, 3, 1, and a second run
// gives 3, 1, 2. A polygon is back at its start after as many runs as it has corners, so the
// command must not be repeated casually.
const char *const kFixMirrorEdgeWgt = R"help(FixMirrorEdgeWgt: puts mirrored edge weights back in place

usage: tessivane run FILE --select pol:... FixMirrorEdgeWgt

On every selected FACE, PTCH or SUBD polygon that has per-polygon values of
the weight map "Edge Weight", each corner takes the value the next corner
held and the last corner the first one's: after a mirror the values sit one
corner off, and this puts them back. Running it again turns them further.

argument: none
panel:    none

messages (a warning or an error fails the step: exit status 5):
  warning "Not found Edge Weight"
      the object has no weight map named exactly "Edge Weight"; nothing changed
  info "Changed N poly" / "Edge Weight"
      N polygons were turned
  info "Not assigned" / "Edge Weight"
      no selected polygon of those types had per-polygon values; nothing
      changed

example:
  tessivane run tile.lwo --select pol:all FixMirrorEdgeWgt -o out.lwo
)help";

// With three skelegons, three points are paired in index order, one point serves them all, and two
// points give "Pol&Pnt Mismatch. pol(3):pnt(2)". The strict axis letters are those worldAxis
// accepts; the looser reading applies only with --raw-arguments.
const char *const kSetPtagBoneUp = R"help(Set_PTagBoneUp: sets the bone-up vectors of the selected skelegons

usage: tessivane run FILE --select pol:... [--select pnt:...]
           Set_PTagBoneUp[=AXIS]

Writes a bone-up vector, the BNUP tag, on every selected skelegon (BONE
polygon): a unit vector at right angles to the skelegon, aimed at a selected
point or, with no point selected, along a positive world axis. With as many
selected points as skelegons, the i-th skelegon in index order is aimed at
the i-th point in index order; with one point, every skelegon at it.

argument: AXIS, X, Y or Z: the axis used when no point is selected; without
  one, Y. It is not read when points are selected. With --raw-arguments any
  text goes to the module as typed, which takes exactly "X" as +X and exactly
  "Z" as +Z, and every other text ("x", "X ", "-Z", "abc") as +Y.
panel:    none

messages (a warning or an error fails the step: exit status 5):
  warning "need skelegon"
      no selected polygon is a skelegon; nothing changed
  warning "Pol&Pnt Mismatch. pol(N):pnt(M)"
      M points are selected for N skelegons, neither 1 nor N; nothing changed
  info "Set to BNUP." / "done."
      each skelegon was aimed at its own point
  info "Set 1UpVec to BNUP." / "done."
      every skelegon was aimed at the one point
  info "Set +X to BNUP.", "Set +Y to BNUP.", "Set +Z to BNUP."
      every skelegon was aimed along that axis
  error "err"
      out of memory; nothing changed

example:
  tessivane run rig.lwo --select pol:type=BONE Set_PTagBoneUp=Z -o out.lwo
)help";

}  // namespace

// One row per command, in the module's order.
const std::vector<CommandEntry> &commandTable()
{
    // Built on the first call and never changed afterwards, so references and row pointers stay
    // valid until the program ends. The initialisers are positional: their order must follow the
    // fields of CommandEntry, and the two flags at the end are easy to swap unnoticed. In these
    // rows the last flag is true exactly where the help describes a panel, and the one before it
    // is false only for the two commands whose own step needs no selection.
    static const std::vector<CommandEntry> table = {
        {"Clear_APSL", "erases \"APS.Level\" values", kClearApsl, noArgument, CopySource::None, true, false},
        {"Clear_NORM", "erases a normal map's values", kClearNorm, noArgument, CopySource::None, true, true},
        {"Clear_SketchCol", "removes the sketch colour tag", kClearSketchCol, noArgument, CopySource::None, true, false},
        {"Copy_PTag", "copies surface/part/colour tags", kCopyPtag, copyMask, CopySource::Polygon, true, false},
        {"Sel_BoneWGHT", "selects a skelegon's weight map", kSelBoneWght, noArgument, CopySource::None, true, false},
        {"Set_NORM", "writes smooth normals to a map", kSetNorm, noArgument, CopySource::None, true, true},
        {"Copy_VertCol", "copies a vertex colour", kCopyVertCol, noArgument, CopySource::ModeElement, true, false},
        {"CpyVC_RGBMap", "chooses an RGB colour map", kCpyVcRgbMap, noArgument, CopySource::None, false, true},
        {"CpyVC_RGBAMap", "chooses an RGBA colour map", kCpyVcRgbaMap, noArgument, CopySource::None, false, true},
        {"FixMirrorEdgeWgt", "repairs mirrored edge weights", kFixMirrorEdgeWgt, noArgument, CopySource::None, true, false},
        {"Set_PTagBoneUp", "sets skelegon bone-up vectors", kSetPtagBoneUp, worldAxis, CopySource::None, true, false},
    };
    return table;
}

// Names match exactly, including case, so "copy_ptag" finds nothing. The result points into the
// static table, must not be freed, and is null for an unknown name.
const CommandEntry *findCommand(std::string_view name)
{
    for (const CommandEntry &command : commandTable())
        if (name == command.name) return &command;
    return nullptr;
}

bool checkCommandArgument(const CommandEntry &command, std::string_view argument, std::string &error)
{
    // An empty argument is accepted for every command before its checker runs, because it means
    // the default: all three tags for Copy_PTag, Y for Set_PTagBoneUp. copyMask and worldAxis
    // would both refuse an empty text if asked.
    if (argument.empty() || command.acceptsArgument(argument, error)) return true;
    // The right side is built in full before the assignment, so the checker's phrase can be read
    // from the same string that receives the whole message.
    error = std::string(command.name) + " " + error + " (tessivane help " + command.name + ")";
    return false;
}

// Starts from the host's general account of the selection and adds the source element only for
// commands that copy from one.
modeller::WorkedOn workedOn(const modeller::Host &host, std::string_view command)
{
    modeller::WorkedOn worked = modeller::workedOn(host);
    const CommandEntry *entry = findCommand(command);
    // An unknown name is treated like a command without a source, so no null entry is read.
    // Without a default label, a compiler that checks enum switches can point out a new CopySource
    // value that has no case.
    switch (entry ? entry->source : CopySource::None) {
    case CopySource::Polygon:
        // A lone selected polygon has nothing to copy to and the command only warns, so no source
        // is named. With pol:0-3 four are selected and the last one becomes the source.
        if (worked.selectedPolygons >= 2) worked.source = worked.lastPolygon;
        break;
    case CopySource::ModeElement:
        // The selection mode decides, not what happens to be selected: in points mode, selected
        // polygons are ignored. In a mode that is neither points nor polygons both tests fail and
        // the source stays as the host's account gave it.
        if (worked.mode == LWM_MODE_POINT && worked.selectedPoints >= 2) worked.source = worked.lastPoint;
        if (worked.mode == LWM_MODE_POLYGON && worked.selectedPolygons >= 2) worked.source = worked.lastPolygon;
        break;
    case CopySource::None: break;
    }
    return worked;
}

}  // namespace engine
