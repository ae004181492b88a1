/*
 * Runs five console commands through one walk over the parameters of all elements, differing only
 * in the options parsed from the line. For each parameter the walk adds a row to a tab-separated
 * report, draws a random value, writes a value if the mode asks for it, and counts matches with
 * the default and the drawn value. One generator runs through the whole walk, so the values for a
 * seed depend on the order of the elements and on which parameters are skipped. The report goes to
 * the clipboard, and a closing message is posted after the last repetition.
 */
#include "devtools/console/CommandGroups.h"
#include "devtools/console/ConsoleCommands.h"

#include "plugincore/editor/ConsoleCommand.h"

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"
#include "dsp/element/ElementParam.h"
#include "dsp/element/ElementParamEnum.h"
#include "kvbase/util/vecmath/UniformRandom.h"

#include <cmath>
#include <optional>
#include <vector>

namespace DevTools {

namespace {

using ConsoleCommand::Manager;

// The values are printed as numbers in the "Running repetition" text, so inserting a mode in the
// middle changes what that text shows.
enum Mode { kScramble = 0, kDefault, kCompareDefault, kCompareSeed, kSnapshot };
// Indexed by Options::filter: 0 keeps parameters of persistence 0, 1 those of persistence 1, and 2
// takes both kinds and any other that is not transient.
const char* const kFilterWords[] = {"session", "config", "all"};

// The defaults describe a plain "snapshot": nothing is written, the filter is "session" and there
// is one pass. An empty seed means that none was typed, which differs from a typed 0.
struct Options {
    Mode mode = kSnapshot;
    bool set = false;
    int filter = 0;
    bool nonDefault = false;
    unsigned repetitions = 1;
    std::optional<uint32_t> seed;
};

// Totals of one repetition. An empty mismatch text means that no mismatch has been found yet.
struct Counters {
    unsigned visited = 0;
    unsigned singleValue = 0;
    unsigned defaultMatches = 0;
    unsigned seedMatches = 0;
    String defaultMismatch;
    String seedMismatch;
};

String Text(float v)
{
    return String::NumberFloat(v);
}
String Text(bool v)
{
    return v ? String("1") : String("0");
}
String Text(unsigned v)
{
    return String::NumberUnsigned(v);
}

// One walk over an element's parameters; every visit draws one number.
class ParamRandomizationVisitor : public DSP::Element::ParamVisitor {
public:
    // The references are kept, not copied, so the generator, report, counters, name and options
    // must outlive the visitor.
    ParamRandomizationVisitor(Util::RandGenerator& random, String& report, Counters& counters, const String& element,
                              const Options& options)
        : random_(random), report_(report), counters_(counters), element_(element), options_(options)
    {
    }

    void VisitFloat(const String& id, const DSP::ElementParam<float>& param) override
    {
        // Scales the draw linearly into the range: 0.25 in -12 to 12 gives 0.25 * 24 - 12 = -6.
        Visit<float>(id, param, "Float", "float", [](float u, float lo, float hi) { return u * (hi - lo) + lo; });
    }
    void VisitBool(const String& id, const DSP::ElementParam<bool>& param) override
    {
        Visit<bool>(id, param, "Bool", "bool", [](float u, bool, bool) { return u >= 0.5f; });
    }
    void VisitEnum(const String& id, const DSP::ElementParamEnum& param) override
    {
        Visit<unsigned>(id, param, "Enum", "enum", [](float u, unsigned lo, unsigned hi) {
            // The scaled draw is rounded to the nearest value, so the two ends get half the share
            // of the others. In 0 to 3, a draw of 0.1 gives 0.3 and so 0, while 0.5 gives 1.5 and
            // so 2.
            const float v = u * (float(hi) - float(lo)) + float(lo);
            return unsigned(std::trunc(v < 0.0f ? v - 0.5f : v + 0.5f));
        });
    }

private:
    // The walk's work for one parameter, shared by the three types. Draw turns a number from 0 to
    // 1 into a value of type T within the range.
    template <typename T, typename Draw>
    void Visit(const String& id, const DSP::ElementParam<T>& param, const char* type, const char* kind, Draw draw)
    {
        const int32_t persistence = param.GetInfo().persistence;
        // Both early returns come before the draw, so a skipped parameter uses up no random
        // number. Comparing with a seed therefore needs the same filter word as the scramble that
        // used it.
        if (persistence == DSP::ElementParamAttributes::kTransient)
            return;
        if ((options_.filter == 0 && persistence != 0) || (options_.filter == 1 && persistence != 1))
            return;
        const T def = param.GetDefaultValue();
        const auto range = param.GetRange();
        // Read before the write below, so that the report can show the original value beside the
        // new one.
        const T old = param.GetValue(DSP::ChangeOrigin::kSideUI);
        report_ += String("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t")
                       .Arg(element_)
                       .ArgCString(type)
                       .Arg(id)
                       .ArgCString(persistence == 0 ? "param" : "config")
                       .Arg(Text(range.first))
                       .Arg(Text(range.last))
                       .Arg(Text(def))
                       .Arg(Text(old));
        // Drawn in every mode, also when setting defaults or taking a snapshot, because the report
        // has a column for the seed value.
        T seedValue = draw(random_.Next(), range.first, range.last);
        // A draw that hits the default moves to the start of the range, or to its end if it is
        // already at the start. In 0 to 3, default 2 becomes 0 and default 0 becomes 3. A range
        // with a single value has no other choice and keeps the default.
        if (options_.nonDefault && seedValue == def) {
            if constexpr (std::is_same_v<T, bool>)
                seedValue = !def;
            else
                seedValue = seedValue == range.first ? range.last : range.first;
        }
        if (options_.set)
            param.SetValue(DSP::ChangeOrigin::kSideUI, options_.mode == kDefault ? def : seedValue,
                           DSP::ChangeOrigin::kTagUser, DSP::ChangeOrigin::kSideUI);
        // Read back instead of assumed, so the comparisons below use what the parameter really
        // holds after the write, or its untouched value when nothing was written.
        const T now = param.GetValue(DSP::ChangeOrigin::kSideUI);
        report_ += String("%1\t%2\t%3\t%4\t%5\n")
                       .Arg(Text(now))
                       .Arg(Text(now != old))
                       .Arg(Text(now == def))
                       .Arg(Text(seedValue))
                       .Arg(Text(seedValue == now));
        // The first parameter that differs from what it was compared with, for the final report.
        const auto firstMismatch = [&](String& slot, T other, const char* against) {
            // Only an empty slot is filled, so later mismatches leave the first one in place.
            if (now != other && slot.IsEmpty())
                slot = String("Element %1 %2 param %3 value %4 %5 %6")
                           .Arg(element_)
                           .ArgCString(kind)
                           .Arg(id)
                           .Arg(Text(now))
                           .ArgCString(against)
                           .Arg(Text(other));
        };
        firstMismatch(counters_.defaultMismatch, def, "default");
        firstMismatch(counters_.seedMismatch, seedValue, "seed");
        ++counters_.visited;
        // A range whose first value is not below its last counts as having a single value.
        counters_.singleValue += range.first < range.last ? 0 : 1;
        counters_.defaultMatches += now == def ? 1 : 0;
        counters_.seedMatches += now == seedValue ? 1 : 0;
    }

    Util::RandGenerator& random_;
    String& report_;
    Counters& counters_;
    const String& element_;
    const Options& options_;
};

// Takes the mode from the start of the line and the other options from the words after the first,
// in any order. A later filter, count or seed replaces an earlier one, and words that fit nothing
// are ignored.
Options Parse(const String& line)
{
    Options o;
    const String lower = line.ToLower();
    const std::pair<const char*, Mode> modes[] = {{"scramble", kScramble},
                                                  {"default", kDefault},
                                                  {"comptodefault", kCompareDefault},
                                                  {"comptoseed", kCompareSeed}};
    for (const auto& [word, mode] : modes)
        if (lower.StartsWith(word)) {
            o.mode = mode;
            break;
        }
    o.set = o.mode == kScramble || o.mode == kDefault;
    std::vector<String> words;
    line.Split(' ', words);
    for (size_t i = 1; i < words.size(); ++i) {
        const String word = words[i].ToLower();
        bool filter = false;
        for (int f = 0; f < 3; ++f)
            if (word == kFilterWords[f]) {
                o.filter = f;
                filter = true;
            }
        if (filter)
            continue;
        if ((o.mode == kScramble || o.mode == kCompareSeed) && word == "nondefault") {
            o.nonDefault = true;
        } else if (o.mode == kScramble && word.EndsWith("x")) {
            // A count is a number with an "x" behind it: "scramble 3x" gives 3 repetitions, while
            // "scramble 3" gives seed 3. Other modes have no counts and stay at one pass.
            if (const auto n = word.Left(word.Length() - 1).ToUnsigned())
                o.repetitions = *n;
        } else if (const auto n = words[i].ToUnsigned()) {
            o.seed = *n;
        }
    }
    return o;
}

// Sets the box title and returns its text. The counts and the first mismatch appear only in the
// two compare modes.
String Final(const Options& o, const Counters& c, String& title)
{
    const auto mismatch = [](const String& m) {
        return m.IsEmpty() ? String() : String("First mismatch: %1.  ").Arg(m);
    };
    switch (o.mode) {
    case kScramble:
        title = "Param Scramble";
        // With "nondefault" and 3 repetitions this reads "Scrambled params to non-default values 3
        // times successfully."; both parts vanish when not asked for.
        return String("Scrambled params %1%2successfully. Paste into Excel for details.")
            .ArgCString(o.nonDefault ? "to non-default values " : "")
            .Arg(o.repetitions > 1 ? String("%1 times ").ArgUInt(o.repetitions) : String());
    case kDefault:
        title = "Param Set Defaults";
        return "Set params to default values successfully. Paste into Excel for details.";
    case kCompareDefault:
        title = "Param Comp To Defaults";
        return String("%1 of %2 params match their default values (%3 have a range that only allow the default "
                      "value). %4Paste into Excel for details.")
            .ArgUInt(c.defaultMatches)
            .ArgUInt(c.visited)
            .ArgUInt(c.singleValue)
            .Arg(mismatch(c.defaultMismatch));
    case kCompareSeed:
        title = "Param Comp To Seed";
        return String("%1 of %2 params match random values for the given seed (%3 have a range that only allows a "
                      "single value, so they'll always match). %4Paste into Excel for details.")
            .ArgUInt(c.seedMatches)
            .ArgUInt(c.visited)
            .ArgUInt(c.singleValue)
            .Arg(mismatch(c.seedMismatch));
    default:
        title = "Param Snapshot";
        return "Paste into Excel to see a snapshot of params.";
    }
}

void RunParamCommand(Manager& manager, ConsoleOutput& output, const String& line)
{
    ConsoleCommand::Delegate* delegate = manager.GetDelegate();
    if (!delegate)
        return;
    const Options o = Parse(line);
    if (o.mode == kCompareSeed && !o.seed) {
        output.ShowBox("Error",
                       "When comparing to a seed, a random seed must be given. We have a seed need that you need to "
                       "feed, agreed?",
                       BoxIcon::None);
        return;
    }
    // Each repetition makes its own generator, so with a fixed seed all of them would draw the
    // same values.
    if (o.repetitions > 1 && o.seed) {
        output.ShowBox("Error",
                       "When scrambling params with more than one repetition, don't provide a seed. Your seed greed "
                       "cannot proceed!",
                       BoxIcon::None);
        return;
    }
    for (unsigned r = 1; r <= o.repetitions; ++r) {
        // The seed in use is read back with GetSeed and put in the report's header. A scramble run
        // without a seed can thus be checked later by giving that number to "comptoseed" with the
        // same filter and "nondefault" words.
        Util::RandGenerator random({0.0f, 1.0f}, false,
                                   o.seed ? checked_value<uint32_t>(*o.seed) : checked_value<uint32_t>());
        // Goes to the clipboard before the walk, and the report takes its place afterwards.
        output.CopyText(String("Running repetition %1 of %2 with random seed %3 (mode = %4, set = %5, set "
                               "non-default = %6, filter = %7)")
                            .ArgUInt(r)
                            .ArgUInt(o.repetitions)
                            .ArgUInt(random.GetSeed())
                            .ArgUInt(unsigned(o.mode))
                            .Arg(Text(o.set))
                            .Arg(Text(o.nonDefault))
                            .ArgUInt(unsigned(o.filter)));
        String report = String("Param snapshot\tFilter = %1\tRandom seed = %2\n")
                            .ArgCString(kFilterWords[o.filter])
                            .ArgUInt(random.GetSeed());
        // Thirteen columns, which must stay in step with the row that Visit writes in two parts:
        // eight values up to the original value, then five after the write.
        report += "Element Name\tParam Type\tParam Name\tSerialization Type\tMin Value\tMax Value\tDefault "
                  "Value\tOriginal Value\tNew Value\tChange?\tEqual Default?\tSeed Value\tMatch Seed?\n";
        // Started afresh for each repetition, so the closing message counts the last one only.
        Counters counters;
        if (DSP::DSPSetBase* set = delegate->GetDSPSet()) {
            for (const auto& [key, element] : set->GetElements()) {
                if (!element)
                    continue;
                element->BeginUpdate();
                const String elementName = element->GetName();
                ParamRandomizationVisitor visitor(random, report, counters, elementName, o);
                DSP::Element::VisitParams(*element, visitor);
                element->EndUpdate();
            }
        }
        if (o.set)
            delegate->RefreshEditor();
        output.CopyText(report);
        // Only the last repetition posts a message, since a message posted while another waits is
        // dropped.
        if (r == o.repetitions) {
            String title;
            const String text = Final(o, counters, title);
            output.PostMessage(title, text);
        }
    }
}

} // namespace

void InstallParamCommands(Manager& manager, std::shared_ptr<ConsoleOutput> output)
{
    // All five words share one body, which gets the whole line and tells the commands apart by its
    // first word. Each function holds its own reference to the output and so keeps it alive.
    for (const char* command : {"scramble", "default", "comptodefault", "comptoseed", "snapshot"})
        manager.SetFunction(command, [output](Manager& m, const String& line) { RunParamCommand(m, *output, line); });
}

} // namespace DevTools
