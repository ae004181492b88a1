/*
 * Runs the "perf" command: it picks an option from a table by the text after the command word,
 * then shows or changes the profiler registry's state, or copies logged timings to the clipboard
 * as a tab-separated table. For a copy, each profiler's log is first taken into a local Member,
 * and columns pointing to these members are then listed and printed row by row. The members must
 * therefore stay in place until the table is done. Empty, overflowed or mismatched logs are
 * reported in boxes of their own.
 */
#include "devtools/console/ConsoleCommands.h"

#include "dsp/element/BufferProfiler.h"

#include <algorithm>
#include <vector>

namespace DevTools {

namespace {

using DSP::BufferProfiler;
using DSP::BufferProfilerRegistry;
using Log = std::vector<BufferProfiler::Result>;

// Also the index into kLabels, so both must keep the same order.
enum Kind { kElapsed, kSamples, kBufferTime, kCpu, kSeparator };
const char* const kLabels[] = {"Elapsed (ms)", "Samples", "Buffer Time (ms)", "% CPU", ""};

// A profiler with its own copy of the log, so that all columns of a table print from the same
// results. The flag full is set when CopyLog returned false, and leads to the overflow warning.
struct Member {
    BufferProfiler* profiler;
    Log log;
    bool full = false;
};

// One table column. The pointers are borrowed: the members must neither move nor go away before
// Table has run. A separator also carries a member, but prints nothing from it.
struct Column {
    Kind kind;
    const Member* member;
    const Member* parent; // the divisor of % CPU in a group with a parent
    String name;          // above the column in the names line
};

String Fixed(double value, int decimals)
{
    return String::NumberFloat(float(value), decimals, 'f');
}

// Seconds per sample, or 0 for a profiler without a sampling rate.
double Period(const BufferProfiler& p)
{
    return p.GetSampleRate() ? 1.0 / double(*p.GetSampleRate()) : 0.0;
}

// The text of one cell, empty where there is no value to show. An empty cell still keeps its tab,
// so the columns stay aligned.
String Cell(const Column& c, size_t row)
{
    // Logs can differ in length, and the shorter ones leave blanks at the bottom of the table.
    if (c.kind == kSeparator || row >= c.member->log.size())
        return String();
    const BufferProfiler::Result& r = c.member->log[row];
    // A row with a negative elapsed time counts as having no result and stays blank in all columns
    // of that profiler.
    if (r.elapsed < 0.0f)
        return String();
    switch (c.kind) {
    case kElapsed:
        // Elapsed times are in seconds, so 0.0025 prints as "2.50".
        return Fixed(r.elapsed * 1000.0, 2);
    case kSamples:
        return String::NumberUnsigned(r.samples);
    case kBufferTime:
        if (!c.member->profiler->GetSampleRate())
            return String();
        // Samples times the period: 480 samples at 48000 Hz give 10.00 ms.
        return Fixed(r.samples * Period(*c.member->profiler) * 1000.0, 2);
    default:
        break;
    }
    // With a parent, the load is measured against the parent's buffer in the same row, otherwise
    // against the profiler's own. If the base has 480 samples at 48000 Hz, its buffer lasts 10 ms,
    // and 2 ms elapsed give "20.0".
    const Member* base = c.parent ? c.parent : c.member;
    if (!base->profiler->GetSampleRate() || row >= base->log.size() || base->log[row].elapsed < 0.0f)
        return String();
    const double bufferMs = base->log[row].samples * Period(*base->profiler) * 1000.0;
    // A buffer of no samples lasts 0 ms, and dividing by it would give no usable percentage.
    if (bufferMs <= 0.0)
        return String();
    return Fixed(r.elapsed * 1000.0 / bufferMs * 100.0, 1);
}

// Joins the columns into lines with a tab between cells, as many rows as the longest log has. The
// labels line is always there, the line with profiler names above it only on request.
String Table(const std::vector<Column>& columns, bool withNames)
{
    String text;
    size_t rows = 0;
    for (const Column& c : columns)
        if (c.kind != kSeparator)
            rows = std::max(rows, c.member->log.size());
    // Writes one line, taking the text of each column from the given function, so names, labels
    // and values all get the same number of tabs.
    const auto line = [&](auto cell) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                text += "\t";
            text += cell(i);
        }
        text += "\n";
    };
    if (withNames)
        line([&](size_t i) { return columns[i].name; });
    line([&](size_t i) { return String(kLabels[columns[i].kind]); });
    for (size_t row = 0; row < rows; ++row)
        line([&](size_t i) { return Cell(columns[i], row); });
    return text;
}

void Status(ConsoleOutput& out, BufferProfilerRegistry& registry)
{
    // Pausing shows only while logging is enabled; with logging disabled the state is "off" even
    // if the registry is paused.
    const char* logging = !registry.IsLoggingEnabled() ? "off" : registry.IsPaused() ? "paused" : "on";
    out.ShowBox("Perf Usage",
                String("Performance logging: %1\nDropout threshold: %2%\nDropout alerts: %3")
                    .ArgCString(logging)
                    .ArgFloat(registry.GetDropoutThreshold(), 0, 'f')
                    .ArgCString(registry.GetDropoutAlerts() ? "on" : "off"),
                BoxIcon::Information);
}

// Registered profilers ordered by group key (0 without a group, index + 1 with one), then by
// registration.
std::vector<BufferProfiler*> Grouped(BufferProfilerRegistry& registry)
{
    // Moving group numbers up by one leaves 0 for profilers without a group, so group 0 stays
    // apart from them.
    const auto key = [](const BufferProfiler* p) { return p->GetGroup() ? *p->GetGroup() + 1u : 0u; };
    std::vector<BufferProfiler*> all;
    std::vector<uint32_t> keys;
    for (size_t i = 0; i < registry.GetProfilerCount(); ++i)
        if (BufferProfiler* p = registry.GetProfiler(i)) {
            all.push_back(p);
            keys.push_back(key(p));
        }
    std::sort(keys.begin(), keys.end());
    // Each key is kept once, or the loop below would add a group's profilers once per member.
    // Groups 2, none, 0 and 2 give the keys 3, 0, 1, 3, which become 0, 1, 3.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<BufferProfiler*> grouped;
    for (uint32_t k : keys)
        for (BufferProfiler* p : all)
            if (key(p) == k)
                grouped.push_back(p);
    return grouped;
}

// Lists each group on a line of its own. This relies on Grouped putting the members of a group
// next to each other, since a new line starts whenever the group changes.
void List(ConsoleOutput& out, BufferProfilerRegistry& registry)
{
    String text("These are all of the registered profilers.\n");
    const BufferProfiler* first = nullptr;
    for (BufferProfiler* p : Grouped(registry)) {
        if (!first || first->GetGroup() != p->GetGroup()) {
            // The first profiler of a group stands for it: its parent is the one shown, and later
            // members with another parent get the warning.
            first = p;
            if (!p->GetGroup())
                text += String("\nGlobal: %1").Arg(p->GetName());
            else
                text += String("\nGroup %1%2: %3")
                            .ArgUInt(*p->GetGroup())
                            .Arg(p->GetParent() ? String(" (parent %1)").Arg(*p->GetParent()) : String())
                            .Arg(p->GetName());
            continue;
        }
        text += String(", %1%2")
                    .Arg(p->GetName())
                    .ArgCString(p->GetParent() != first->GetParent() ? " warning! inconsistent parent within group!"
                                                                     : "");
    }
    out.ShowBox("Profiler List", text, BoxIcon::Information);
}

// The three empty-log boxes; format has %1 for the subject, %2 "perf" and %3 the option word.
void NoResults(ConsoleOutput& out, BufferProfilerRegistry& registry, const String& subject, const char* paused,
               const char* running, const char* off)
{
    // Paused is tested together with enabled, as in Status, so a registry that is both disabled
    // and paused gets the advice to enable logging.
    if (registry.IsLoggingEnabled() && registry.IsPaused())
        out.ShowBox("No Events", String(paused).Arg(subject).ArgCString("perf").ArgCString("pause"),
                    BoxIcon::Exclamation);
    else if (registry.IsLoggingEnabled())
        out.ShowBox("No Events", String(running).Arg(subject), BoxIcon::Exclamation);
    else
        out.ShowBox("Performance Logged", String(off).Arg(subject).ArgCString("perf").ArgCString("log"),
                    BoxIcon::Exclamation);
}

void Overflow(ConsoleOutput& out)
{
    out.ShowBox("Overflow warning",
                String("Warning! Overflow has occurred, so these results are not the most recent. You can use %1 %2 "
                       "to manually clear the log just before events of interest.")
                    .ArgCString("perf")
                    .ArgCString("clearlog"),
                BoxIcon::Exclamation);
}

// Takes the log out of the profiler once. Callers work on this copy and don't ask the profiler for
// its log again.
Member Copied(BufferProfiler* p)
{
    Member m {p, {}, false};
    m.full = !p->CopyLog(m.log);
    return m;
}

// Copies the table of a single profiler to the clipboard. An empty log ends with a box and leaves
// the clipboard alone, while an overflowed one only adds a warning before the copy.
void CopyOne(ConsoleOutput& out, BufferProfilerRegistry& registry, BufferProfiler* p)
{
    const Member m = Copied(p);
    if (m.log.empty()) {
        NoResults(out, registry, p->GetName(),
                  "Profiler %1 has no results to report. Logging is enabled but paused. You must unpause logging "
                  "with '%2 %3 0'.",
                  "Profiler %1 has no results to report. Logging is enabled, so the DSP must not have processed any "
                  "buffers yet.",
                  "Profiler %1 has no results to report. You must enable logging with '%2 %3 1' and reinstantiate.");
        return;
    }
    if (m.full)
        Overflow(out);
    // No column has a parent here, so % CPU is measured against the profiler's own buffer time.
    std::vector<Column> columns = {{kSamples, &m, nullptr, {}}, {kElapsed, &m, nullptr, {}}};
    String text = String("Profiler %1\n").Arg(p->GetName());
    // Buffer time and % CPU both need a sampling rate; without one the table has only samples and
    // elapsed time.
    if (p->GetSampleRate()) {
        columns.push_back({kBufferTime, &m, nullptr, {}});
        columns.push_back({kCpu, &m, nullptr, {}});
        text += String("Sampling rate %2 Hz\n").ArgFloat(*p->GetSampleRate(), 0, 'f');
    }
    text += "\n" + Table(columns, false);
    out.CopyText(text);
    out.ShowBox("Performance Logged", String("Profiler %1 results are on the clipboard.").Arg(p->GetName()),
                BoxIcon::Information);
}

// Copies one table for a whole group, with the parent's columns first if there is one. The list
// must not be empty, because the first profiler supplies the parent and the sampling rate for the
// group; CopyLog calls this only with at least one.
void CopyGroup(ConsoleOutput& out, BufferProfilerRegistry& registry, uint32_t group,
               const std::vector<BufferProfiler*>& profilers)
{
    std::vector<Member> members;
    // All members are added before any column takes the address of one, as a growing vector would
    // move them.
    for (BufferProfiler* p : profilers)
        members.push_back(Copied(p));
    std::optional<Member> parent;
    // Only the first member's parent is looked at. Members naming another parent are still
    // measured against this one.
    if (const auto& parentName = members[0].profiler->GetParent()) {
        BufferProfiler* found = registry.FindByName(*parentName);
        if (!found) {
            out.ShowBox("Parent Not Found",
                        String("Profiler '%1' gave '%2' as a parent, but '%3' cannot be found.")
                            .Arg(members[0].profiler->GetName())
                            .Arg(*parentName)
                            .Arg(*parentName),
                        BoxIcon::Error);
            return;
        }
        parent = Copied(found);
    }
    const auto rate = members[0].profiler->GetSampleRate();
    // Rates are compared as optionals, so a group in which no profiler has a rate is consistent,
    // but a mix of set and unset rates is not.
    bool consistent = !parent || parent->profiler->GetSampleRate() == rate;
    for (const Member& m : members)
        consistent = consistent && m.profiler->GetSampleRate() == rate;
    if (!consistent) {
        out.ShowBox("Multi-rate profiling",
                    "The profilers in the group (including the parent, if any) don't have a consistent sampling rate. "
                    "This is currently unsupported.",
                    BoxIcon::Error);
        return;
    }
    // Empty only if neither the parent nor any member has results. One filled log is enough to go
    // on, and the others show as blank cells.
    bool empty = !parent || parent->log.empty();
    bool full = parent && parent->full;
    for (const Member& m : members) {
        empty = empty && m.log.empty();
        full = full || m.full;
    }
    if (empty) {
        NoResults(out, registry, String::NumberUnsigned(group),
                  "None of the profilers in group %1 (or its parent, if any) have results to report. Logging is "
                  "enabled but paused. You must unpause logging with '%2 %3 0'.",
                  "None of the profilers in group %1 (or its parent, if any) have results to report. Logging is "
                  "enabled, so the DSP must not have processed any buffers yet.",
                  "None of the profilers in group %1 (or its parent, if any) have results to report. You must enable "
                  "logging with '%2 %3 1' and reinstantiate.");
        return;
    }
    if (full)
        Overflow(out);
    std::vector<Column> columns;
    // Null without a parent, which makes Cell fall back to each member's own buffer time.
    const Member* divisor = parent ? &*parent : nullptr;
    if (parent) {
        const String name = parent->profiler->GetName();
        // With a parent, samples and buffer time are shown for it alone; the members add only
        // elapsed time and % CPU. The name stands above the first column of each block.
        columns.push_back({kSamples, divisor, nullptr, name});
        if (rate)
            columns.push_back({kBufferTime, divisor, nullptr, {}});
        columns.push_back({kElapsed, divisor, nullptr, {}});
        if (rate)
            columns.push_back({kCpu, divisor, nullptr, {}});
        columns.push_back({kSeparator, divisor, nullptr, {}});
    }
    String text = String("Profiler group %1: ").ArgUInt(group);
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        if (i > 0)
            columns.push_back({kSeparator, &m, nullptr, {}});
        columns.push_back({kElapsed, &m, nullptr, m.profiler->GetName()});
        // The parent is passed as divisor, so a member that takes 1 ms within a parent's buffer of
        // 10 ms shows 10.0, whatever number of samples it logged itself.
        if (m.profiler->GetSampleRate())
            columns.push_back({kCpu, &m, divisor, {}});
        text += String("%1%2").ArgCString(i == 0 ? "" : ", ").Arg(m.profiler->GetName());
    }
    text += "\n";
    if (parent)
        text += String("Parent profiler: %1\n").Arg(parent->profiler->GetName());
    if (rate)
        text += String("Sampling rate %2 Hz\n").ArgFloat(*rate, 0, 'f');
    text += "\n" + Table(columns, true);
    out.CopyText(text);
    out.ShowBox("Performance Logged", String("Profiler group %1 results are on the clipboard.").ArgUInt(group),
                BoxIcon::Information);
}

// Tries the argument as a group index first and as a profiler name second. A profiler whose name
// is a number is therefore reached only while no profiler is in the group of that number.
void CopyLog(ConsoleOutput& out, BufferProfilerRegistry& registry, const String& argument)
{
    if (argument.IsEmpty()) {
        out.ShowBox("No Profiler Given", "You must give a profiler name or index to copy results", BoxIcon::Error);
        return;
    }
    if (const auto index = argument.ToUnsigned()) {
        std::vector<BufferProfiler*> members;
        // Gathers the group in registration order, which becomes the column order and decides
        // which profiler comes first.
        for (size_t i = 0; i < registry.GetProfilerCount(); ++i)
            if (BufferProfiler* p = registry.GetProfiler(i); p && p->GetGroup() == *index)
                members.push_back(p);
        if (!members.empty()) {
            CopyGroup(out, registry, *index, members);
            return;
        }
    }
    if (BufferProfiler* p = registry.FindByName(argument)) {
        CopyOne(out, registry, p);
        return;
    }
    out.ShowBox("Profiler Not Found", String("'%1' is not a valid profiler name or group index.").Arg(argument),
                BoxIcon::Error);
}

// Calls the given setter with false for 0 and true for any other number. Text that is not a number
// leaves the setting unchanged.
void SetFlag(BufferProfilerRegistry& registry, void (BufferProfilerRegistry::*set)(bool), const String& rest)
{
    if (const auto n = rest.ToUnsigned())
        (registry.*set)(*n != 0);
}

// The options in the order they are tried: the dispatch and the usage box read this one table.
struct PerfOption {
    const char* word;
    bool whole;        // the option must equal the word, else only start with it
    const char* usage; // the usage box's line after the word
    // A plain function pointer, so the lambdas in the table can't capture anything and get all
    // they need as arguments.
    void (*run)(ConsoleOutput&, BufferProfilerRegistry&, const String& rest);
};

// The first match wins, so a new word that begins with a prefix option such as "log" must stand
// before it.
const PerfOption kOptions[] = {
    {"status", true, " | Shows inline profiler status",
     [](ConsoleOutput& out, BufferProfilerRegistry& registry, const String&) { Status(out, registry); }},
    {"log", false, " <0 or 1>| Enables or disables full data dumps to the clipboard (requires reinstantiation)",
     [](ConsoleOutput& out, BufferProfilerRegistry& registry, const String& rest) {
         SetFlag(registry, &BufferProfilerRegistry::SetLoggingEnabled, rest);
         out.ShowBox("Reinstantiation Required", "You must reinstantiate for logging enable/disable to take effect.",
                     BoxIcon::Information);
     }},
    {"pause", false, " <0 or 1>| Pauses or unpauses profiler logging",
     [](ConsoleOutput& out, BufferProfilerRegistry& registry, const String& rest) {
         SetFlag(registry, &BufferProfilerRegistry::SetPaused, rest);
         Status(out, registry);
     }},
    {"clearlog", true, " | Clears logged data from memory",
     [](ConsoleOutput& out, BufferProfilerRegistry& registry, const String&) {
         registry.ClearLogs();
         out.ShowBox("Logs Cleared", "Logged data has been cleared.", BoxIcon::Information);
     }},
    {"threshold", false, " <new threshold percent> | Sets dropout threshold",
     [](ConsoleOutput& out, BufferProfilerRegistry& registry, const String& rest) {
         // Without a valid number the threshold stays as it was, and the status box then shows the
         // value still in force.
         if (const auto n = rest.ToFloat())
             registry.SetDropoutThreshold(*n);
         Status(out, registry);
     }},
    {"showalerts", false, " <0 or 1>| Enables or disables dropout alerts",
     [](ConsoleOutput& out, BufferProfilerRegistry& registry, const String& rest) {
         SetFlag(registry, &BufferProfilerRegistry::SetDropoutAlerts, rest);
         Status(out, registry);
     }},
    {"list", true, " | Shows a list of all registered profilers",
     [](ConsoleOutput& out, BufferProfilerRegistry& registry, const String&) { List(out, registry); }},
    {"copylog", false,
     " <profiler name or group index>| Copies the full data log for a profiler or profiler group to the clipboard",
     [](ConsoleOutput& out, BufferProfilerRegistry& registry, const String& rest) { CopyLog(out, registry, rest); }},
};

// Shown when no option matches, which includes a bare "perf". It prints the table in order, so a
// new entry appears here without further work.
void Usage(ConsoleOutput& out)
{
    String text("Tolvane inline profiler supported commands\n");
    for (const PerfOption& o : kOptions)
        text += String("\nperf ") + o.word + o.usage;
    out.ShowBox("Perf Usage", text, BoxIcon::Information);
}

} // namespace

void RunPerfCommand(const String& line, ConsoleOutput& out, BufferProfilerRegistry& registry)
{
    // The whole line is lowered, so the option words match in any case, and the text handed to an
    // option is in lower case too.
    const String text = line.ToLower();
    if (!text.StartsWith("perf"))
        return;
    // Comes before the option is read, so without profilers every option, and the usage request
    // too, ends in this box.
    if (registry.GetProfilerCount() == 0) {
        out.ShowBox("No Profilers Available",
                    "There are no profilers registered at this time. You must instrument at least one function with a "
                    "BufferProfiler in order to use the inline profiling tools.",
                    BoxIcon::Error);
        return;
    }
    const String option = text.Mid(4).Trimmed();
    for (const PerfOption& o : kOptions) {
        // For "perf log 1" the option is "log 1", which starts with "log" and passes on "1". For
        // "perf status now" the word must match as a whole, so it does not, and the usage box
        // follows.
        if (o.whole ? option == o.word : option.StartsWith(o.word)) {
            o.run(out, registry, option.Mid(String(o.word).Length()).Trimmed());
            return;
        }
    }
    Usage(out);
}

// The registered help keeps its own wording, older than the options: four of the words it names
// ("enablelogging", ...) are not options and show the usage box.
String PerfHelpText()
{
    return String("Sets state and accesses various options of the inline profiler. Options:\n"
                  "perf status: Show inline profiler status.\n"
                  "perf enablelogging: Enables performance logging. Requires reinstantiation.\n"
                  "perf disablelogging: Disables performance logging. Requires reinstantiation.\n"
                  "perf threshold n%: Sets dropout threshold to n%.\n"
                  "perf enablealerts: Enables dropout alerts when CPU usage crosses the threshold.\n"
                  "perf disablealerts: Disables dropout alerts.\n"
                  "perf list: Shows a list of all registered profilers.\n"
                  "perf clearlog: Reinitializes the state of the current performance log.\n"
                  "perf copylog <profiler name or index>: Copies the performance log for a profiler to the clipboard.");
}

} // namespace DevTools
