/*
 * Runs a text adventure as tables of string-keyed handlers over a small grid of rooms. Start fills
 * both and returns the first room's text. After that Process splits each typed line into a verb
 * and one or two objects, and DoAction or DoActionWith looks up the handler. Handlers change the
 * shared state (position, exits, items, inventory) and return the reply. Endings go through
 * GameOver, which empties the tables and leaves a yes or no question that Process must settle
 * before it reads commands again.
 */
#include "devtools/modconsole/TextAdventure.h"

#include <algorithm>

namespace UI {

namespace {

// A macro rather than a constant, because it is pasted between neighbouring string literals, which
// are joined at compile time.
#define ELLIPSIS "\xE2\x80\xA6"

// Indexed by the Direction values, so the order must follow that enum: entry 5 is the lair because
// SkeletonLair is 5.
const char* const kDirectionNames[] = {"North",          "East",
                                       "South",          "West",
                                       "Dorvik",         "Lair of the Skeleton Harvester",
                                       "River of Tears", "Path of the Goat Man",
                                       "Process Hive"};

const char* const kCannotGo = "You can't go that way!";

String What(const String& object)
{
    return "What " + object + "?";
}

// Joins the half-open range from..to with single spaces; an empty range gives an empty string. For
// "use cleaning fluid with piano", the range 1 to 3 gives "cleaning fluid".
String Joined(const std::vector<String>& words, size_t from, size_t to)
{
    String out;
    for (size_t i = from; i < to; ++i) {
        if (i > from)
            out += " ";
        out += words[i];
    }
    return out;
}

} // namespace

// The three texts start out equal, and both flags stay false until the caller sets them. An item
// left like this can be examined but neither taken nor seen in the room's list.
TextAdventure::ItemPtr TextAdventure::MakeItem(const String& name)
{
    auto item = std::make_shared<Item>();
    item->name = name;
    item->shortName = name;
    item->description = name;
    return item;
}

// Serves the first game and a replay alike. The world must exist before DescribeRoom, since Here()
// indexes the grid, and the position is reset because GameOver leaves it where the last game
// ended.
String TextAdventure::Start()
{
    BuildActions();
    BuildWorld();
    column_ = 0;
    row_ = 0;
    active_ = true;
    return DescribeRoom(Here());
}

String TextAdventure::Process(const String& line)
{
    // Handler keys and item names are written in lower case, so lowering the whole line makes
    // matching ignore case.
    const String text = line.ToLower();
    // While the question is open the grid and the action tables are empty, so this block returns
    // on every path and no command gets through.
    if (awaitingAnswer_) {
        if (text == "yes") {
            awaitingAnswer_ = false;
            // After the raptors a "yes" ends the game instead of restarting it.
            if (!eatenByRaptors_)
                return Start();
            active_ = false;
            return "Too bad. Should have thought of that before you got eaten by raptors.";
        }
        if (text == "no") {
            awaitingAnswer_ = false;
            active_ = false;
            return String();
        }
        return "Seriously? It was a yes or no question.\n Would you like to play again?";
    }
    std::vector<String> words;
    text.Split(' ', words);
    // "any" is also the fallback key of the action tables, so a bare "help" finds its general
    // handler. The added word also means words[1] exists for the "go to" test below.
    if (words.size() == 1)
        words.push_back("any");
    // Splits the line at the first joint word and returns the grammar text if either side would be
    // empty. In "use cleaning fluid with piano" the joint is at index 3, so words 1 and 2 form the
    // first object and word 4 the second. An index below 2 means nothing stands between the verb
    // and the joint.
    const auto twoObjects = [&](const char* verb, const char* joint, const char* grammar) -> String {
        const auto at = std::find(words.begin(), words.end(), String(joint));
        const size_t index = size_t(at - words.begin());
        if (at == words.end() || index < 2 || index + 1 >= words.size())
            return grammar;
        return DoActionWith(verb, Joined(words, 1, index), Joined(words, index + 1, words.size()));
    };
    // Two-word lines skip this and the "drop" case and go to the single-object lookup, which is
    // how "use swing" and "drop dragon" work.
    if (words[0] == "use" && words.size() >= 3)
        return twoObjects("use", "with", "Your grammar is pretty terrible. Try 'use' something 'with' something.");
    if (words[0] == "drop" && words.size() >= 3)
        return twoObjects("drop", "in", "Your grammar is pretty terrible. Try to 'drop' something 'in' something.");
    const String& verb = words[0];
    // Skips the "to" of "go to north", so it reaches the same entry as "go north".
    const size_t from = verb == "go" && words[1] == "to" ? 2 : 1;
    String object;
    for (size_t i = from; i < words.size(); ++i) {
        if (object.IsEmpty())
            object = words[i];
        else
            object += " " + words[i];
    }
    return DoAction(verb, object);
}

// An entry for the exact object wins over the verb's "any" entry. A verb without "any" refuses
// unknown objects: "drop key" gives "Sorry, you cannot drop key." because "drop" has an entry for
// the dragon alone. The handler receives the object as typed, even when it was found through
// "any", so that its reply can name it.
String TextAdventure::DoAction(const String& verb, const String& object)
{
    const auto byVerb = actions_.find(verb);
    if (byVerb == actions_.end())
        return "'" + verb + "' is not a valid action.";
    auto chosen = byVerb->second.find(object);
    if (chosen == byVerb->second.end()) {
        chosen = byVerb->second.find("any");
        if (chosen == byVerb->second.end())
            return "Sorry, you cannot " + verb + " " + object + ".";
    }
    return chosen->second(object);
}

String TextAdventure::DoActionWith(const String& verb, const String& first, const String& second)
{
    const String sorry = "Sorry, you cannot " + verb + " " + first + " with " + second;
    const auto byVerb = actionsWith_.find(verb);
    if (byVerb == actionsWith_.end())
        return "'" + verb + "' is not a valid action.";
    // at() throws for a missing key, so both calls below are made only after count has found the
    // first argument. The handler is passed the second one.
    const auto call = [&](const String& a, const String& b) -> String {
        const auto& byFirst = byVerb->second.at(a);
        const auto action = byFirst.find(b);
        return action == byFirst.end() ? sorry : action->second(b);
    };
    // AddWith stores each pair in both orders, so "use fence with key" is found here just like
    // "use key with fence".
    if (byVerb->second.count(first))
        return call(first, second);
    if (byVerb->second.count(second))
        return call(second, first);
    return sorry;
}

// Builds the text in a fixed order: description, exit list, extra remarks, blocked way, listed
// items. A room without a description starts straight with its exits.
String TextAdventure::DescribeRoom(const Room& room) const
{
    String text = room.description;
    if (!room.exits.empty()) {
        if (!text.IsEmpty())
            text += "\n";
        text += room.exits.size() == 1 ? "There is an exit to the " : "There are exits to the ";
        String extras;
        String note;
        size_t i = 0;
        // The map is ordered by direction value, so exits read North, East, South, West whatever
        // order they were added in.
        for (const auto& [key, exit] : room.exits) {
            const String name = kDirectionNames[key];
            text += name;
            ++i;
            // i already counts the current exit. With three exits the first is followed by ", ",
            // the second by " and " and the third by the full stop.
            text += i == room.exits.size() ? "." : i + 1 == room.exits.size() ? " and " : ", ";
            // Extras and the note are held back until the loop ends, so they don't break up the
            // list of exits.
            if (!exit.extra.IsEmpty())
                extras += " " + exit.extra;
            // Each blocked exit overwrites the note, so one is described at most; the rooms built
            // below have no more than one each.
            if (exit.blocked)
                note = "\nThe way " + name + " is blocked by " + exit.blocker;
        }
        text += extras;
        text += note;
    }
    bool any = false;
    for (size_t i = 0; i < room.items.size(); ++i) {
        const Item& item = *room.items[i];
        // Unlisted items are left out of the sentence but can still be found by name. The fence,
        // for example, appears in the exit note and can be examined.
        if (!item.listed)
            continue;
        if (!any)
            text += "\nYou see ";
        else
            text += i + 1 == room.items.size() ? " and " : ", ";
        text += item.shortName;
        any = true;
    }
    if (any)
        text += ".";
    return text;
}

// Two items read "a and b" and three read "a, b and c", in the order they were picked up.
String TextAdventure::DescribeInventory() const
{
    if (inventory_.empty())
        return "Your inventory is empty.";
    String text = "Your inventory contains: ";
    for (size_t i = 0; i < inventory_.size(); ++i) {
        if (i > 0)
            text += i + 1 == inventory_.size() ? " and " : ", ";
        text += inventory_[i]->shortName;
    }
    return text + ".";
}

// Leaves active_ true, so the game still counts as running while the replay question is open. With
// the grid gone Here() must not be called until Start has rebuilt it.
void TextAdventure::GameOver()
{
    awaitingAnswer_ = true;
    inventory_.clear();
    grid_.clear();
    // This destroys the handler that is running when an ending is reached, so code that calls
    // GameOver from a handler must not use its captures afterwards. The present callers just
    // return a fixed text.
    actions_.clear();
    actionsWith_.clear();
}

// Handles the four compass directions and changes the position only when every check has passed,
// so a refused move leaves the player in place.
String TextAdventure::Move(int32_t direction)
{
    const auto exit = Here().exits.find(direction);
    if (exit == Here().exits.end())
        return kCannotGo;
    // A blocked exit stays in the map, which lets the reply name the obstacle instead of denying
    // that there is a way.
    if (exit->second.blocked)
        return "That way is blocked by " + exit->second.blocker;
    int32_t column = column_;
    int32_t row = row_;
    switch (direction) {
    case North:
        --row;
        break;
    case East:
        ++column;
        break;
    case South:
        ++row;
        break;
    // West is the one direction left, as BuildActions passes just the four compass values.
    default:
        --column;
        break;
    }
    // The grid is 6 columns by 3 rows, so columns run from 0 to 5 and rows from 0 to 2. An exit
    // that pointed off the grid would be answered like a missing one.
    const int32_t columns = int32_t(grid_.size());
    const int32_t rows = columns > 0 ? int32_t(grid_[0].size()) : 0;
    if (row < 0 || row > rows - 1 || column < 0 || column > columns - 1)
        return kCannotGo;
    column_ = column;
    row_ = row;
    return DescribeRoom(Here());
}

// For the exits that end the game instead of leading to another cell. The exit is tested first
// because GameOver clears the grid that Here() reads.
String TextAdventure::GoToPlace(int32_t direction, const char* deathText)
{
    if (!Here().exits.count(direction))
        return kCannotGo;
    GameOver();
    return deathText;
}

// Matches the full name exactly and returns the first hit, or null when there is none. Short names
// are not searched, so "a piano" does not find "piano".
TextAdventure::ItemPtr TextAdventure::Find(const std::vector<ItemPtr>& items, const String& name) const
{
    for (const ItemPtr& item : items)
        if (item->name == name)
            return item;
    return nullptr;
}

// Has three outcomes for the caller to tell apart: null when the room lacks the item, an item with
// takeable false that stays where it was, and an item that has moved to the inventory.
TextAdventure::ItemPtr TextAdventure::TakeFromRoom(const String& name)
{
    ItemPtr item = Find(Here().items, name);
    if (item && item->takeable) {
        RemoveFromRoom(name, Here());
        inventory_.push_back(item);
    }
    return item;
}

bool TextAdventure::HasInInventory(const String& name) const
{
    return Find(inventory_, name) != nullptr;
}

// True for an item that is carried or in the current room; other rooms do not count.
bool TextAdventure::IsAvailable(const String& name) const
{
    return HasInInventory(name) || RoomHas(name, Here());
}

bool TextAdventure::RoomHas(const String& name, const Room& room) const
{
    return Find(room.items, name) != nullptr;
}

namespace {

// Erases the first match and does nothing if the name is absent. The item itself survives for as
// long as another list or a local pointer still shares it.
void RemoveFirst(std::vector<TextAdventure::ItemPtr>& items, const String& name)
{
    const auto at = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item->name == name; });
    if (at != items.end())
        items.erase(at);
}

} // namespace

void TextAdventure::RemoveFromInventory(const String& name)
{
    RemoveFirst(inventory_, name);
}

void TextAdventure::RemoveFromRoom(const String& name, Room& room)
{
    RemoveFirst(room.items, name);
}

// A second call with the same verb and object replaces the first handler.
void TextAdventure::Add(const String& verb, const String& object, Action action)
{
    actions_[verb][object] = std::move(action);
}

// Stores the handler under both orders, so the player may name the two objects either way round.
// The first assignment copies and only the second moves, or the first entry would take the handler
// and leave the other empty.
void TextAdventure::AddWith(const String& verb, const String& first, const String& second, Action action)
{
    actionsWith_[verb][first][second] = action;
    actionsWith_[verb][second][first] = std::move(action);
}

// Registers the commands that work in any room; BuildWorld adds those tied to particular items.
// Handlers capture this, so a copy of a running game would carry handlers that still act on the
// game they were built for.
void TextAdventure::BuildActions()
{
    Add("go", "north", [this](const String&) { return Move(North); });
    Add("go", "east", [this](const String&) { return Move(East); });
    Add("go", "south", [this](const String&) { return Move(South); });
    Add("go", "west", [this](const String&) { return Move(West); });
    Add("go", "lair of the skeleton harvester", [this](const String&) {
        return GoToPlace(SkeletonLair, "You enter the lair of the skeleton harvester. This was a really bad idea. \n"
                                       "Your skeleton has been harvested. Would you like to play again?");
    });
    Add("go", "river of tears", [this](const String&) {
        return GoToPlace(RiverOfTears, "You enter the river of tears. The sadness is profound and the current is "
                                       "strong and moves in all directions. \nYou have lost the will to live. Would "
                                       "you like to play again?");
    });
    Add("go", "path of the goat man", [this](const String&) {
        return GoToPlace(GoatManPath,
                         "You follow the path of the goat man. Everything is fine. Just fine. You've never been "
                         "happier. You love the goat man.\nHis essence blows softly in the wind. His calls bring "
                         "safety and happiness. They bring eternity. \nYou feel warmth and light. The goat man is all "
                         "and forever. The goat man is life. The goat man is" ELLIPSIS
                         " \nOh dear. Would you like to play again?");
    });
    Add("go", "process hive", [this](const String&) {
        return GoToPlace(ProcessHive, "You enter the process hive. We are the machine. We serve the queen. All "
                                      "control is hers. \nYour mind has been taken by the hive. Would you like to "
                                      "play again?");
    });
    // Answers without looking for an exit, and the player stays put.
    Add("go", "dorvik", [](const String&) { return String("I hate that guy."); });
    Add("examine", "room", [this](const String&) { return DescribeRoom(Here()); });
    Add("examine", "items", [this](const String&) { return DescribeInventory(); });
    Add("examine", "inventory", [this](const String&) { return DescribeInventory(); });
    // The inventory is searched before the room, so a carried item is described wherever the
    // player stands.
    Add("examine", "any", [this](const String& object) -> String {
        ItemPtr item = Find(inventory_, object);
        if (!item)
            item = Find(Here().items, object);
        if (item)
            return item->description;
        return "You can see. It's pretty awesome, but perhaps you'd like to examine something in particular next "
               "time.";
    });
    // TakeFromRoom has already moved the item if it could be taken; the flag is read again only to
    // choose the reply.
    Add("take", "any", [this](const String& object) -> String {
        const ItemPtr item = TakeFromRoom(object);
        if (!item)
            return What(object);
        return item->takeable ? "You took the " + item->name : String("You can't take that.");
    });
    // Makes handlers that refuse politely when the object is at hand and ask "What ...?" when it
    // is not. The reply is kept as a pointer, so it must outlive the handler, as the string
    // literals passed below do.
    const auto whenAvailable = [this](const char* reply) {
        return [this, reply](const String& object) { return IsAvailable(object) ? String(reply) : What(object); };
    };
    Add("eat", "any", whenAvailable("I don't think you want to eat that."));
    Add("move", "any", whenAvailable("You can't move that."));
    Add("remove", "any", whenAvailable("You can't remove that."));
    // Registered under "any", so "goto" ends the game with or without a destination. The flag is
    // what later makes Process turn down a "yes".
    Add("goto", "any", [this](const String&) {
        eatenByRaptors_ = true;
        GameOver();
        return String("You have been eaten by velociraptors.\nServes you right for using goto.\nWould you like to "
                      "play again?");
    });
    Add("develop", "any", [](const String&) { return String("No."); });
    Add("help", "any", [this](const String&) {
        return "Valid actions: go, use, examine, take, eat, drop, move, remove, goto.\n" + DescribeInventory();
    });
}

// Cells are addressed as column, then row, with South increasing the row. Those not set up here
// keep no exits, and no exit leads to them. The room references stay valid because the grid is
// sized once, before any of them is taken.
void TextAdventure::BuildWorld()
{
    grid_.assign(6, std::vector<Room>(3));
    // The two flags at the end are takeable, then listed.
    const auto item = [](const char* name, const char* shortName, const char* description, bool takeable, bool listed) {
        ItemPtr made = MakeItem(name);
        made->shortName = shortName;
        made->description = description;
        made->takeable = takeable;
        made->listed = listed;
        return made;
    };

    Room& start = At(0, 0);
    start.description = "You are in a strange land where you can only walk in 4 different directions.";
    start.exits[East] = {};
    // This blocker text is also what the key handler compares against, so the two must stay the
    // same.
    start.exits[South] = {true, "a locked fence", String()};
    start.items.push_back(item("fence", "a fence", "The fence has a sturdy lock on it", false, false));
    start.items.push_back(
        item("swing", "a swing", "The swing hangs over the world's best fall breaker: concrete.", false, true));
    RegisterFenceActions();

    Room& badgers = At(1, 0);
    badgers.description = "A family of badgers protect a key that looks like it belongs in a fence.";
    badgers.exits[West] = {};
    badgers.exits[East] = {};
    // The badger can be taken though it is not listed, while the group under the plural name
    // cannot. The two names select different handlers.
    badgers.items.push_back(item("badger", "a badger", "There are many badgers. Which one do you mean?", true, false));
    badgers.items.push_back(item("badgers", "badgers",
                                 "The badgers guard the key. If only you had something to scare them away.", false,
                                 false));
    // Unlisted until the badgers leave, when their handler sets listed. The room's description
    // already hints at the key.
    badgers.items.push_back(item("key", "a key", "The key looks like it belongs in a fence.", true, false));
    RegisterBadgerActions();

    // Closed off at first: the room to its west has no East exit until the dragon goes down the
    // well.
    Room& pancake = At(1, 2);
    pancake.description = "This room smells delicious.";
    pancake.exits[West] = {};
    pancake.items.push_back(item("pancake", "a pancake",
                                 "Doesn't look as good as your mother used to make, but who are you to turn down free "
                                 "pancakes?",
                                 true, true));
    RegisterPancakeActions();

    Room& piano = At(2, 0);
    piano.exits[West] = {};
    piano.items.push_back(item("piano", "a dirty piano",
                               "The piano looks like someone has been smoking around it for years.\nSomeone should "
                               "really clean it.",
                               false, true));
    piano.items.push_back(
        item("new feature", "a new feature", "It will take 6 months. There's no way you're doing it.", false, true));
    RegisterPianoActions();

    Room& boring = At(0, 1);
    boring.description = "This room is pretty boring.";
    boring.exits[North] = {};
    // The extra remark is shown along with the blocked note, and the dragon handler replaces it
    // when the door burns.
    boring.exits[East] = {true, "a wooden door with no handle",
                          "The door to the east gives you an unsettling feeling."};
    boring.exits[South] = {};
    boring.items.push_back(item("dragon", "a dragon", "I think he likes you.", true, true));
    boring.items.push_back(item("door", "door",
                                "The door is made of old dry wood. It has no handle and fills you with dread for a "
                                "reason you cannot discern...",
                                false, false));
    RegisterDragonActions();

    Room& well = At(0, 2);
    well.description = "There is a deep well in the middle of the room.";
    well.exits[North] = {};
    well.items.push_back(item("well", "well",
                              "The well is very deep. Dropping things in it would be super fun and definitely a good "
                              "idea.",
                              false, false));
    well.items.push_back(item("ye flask", "ye flask", "Use your imagination! Forsooth!", false, true));
    RegisterWellActions();

    // RegisterFilmActions tests for this position, so moving the room means changing the numbers
    // there too.
    Room& dark = At(1, 1);
    dark.description = "You find yourself lost in darkness. As your eyes adjust you see a faint glow in the distant "
                       "east.";
    dark.exits[West] = {};
    dark.exits[East] = {};
    RegisterFilmActions();

    Room& glow = At(2, 1);
    glow.description = "The glow looms larger and increasingly ominous.\nAs you get close you find yourself in the "
                       "presence of the great and powerful center for corporate excellence. \nFear hangs heavy in the "
                       "still air. The path leads to a great wooden door to the East.";
    glow.exits[West] = {};
    glow.exits[East] = {};

    // Entered from the West, which disappears once the impediment is removed.
    Room& notes = At(3, 1);
    notes.description = "You enter and find an exceptionally empty space" ELLIPSIS
                        " a vast complex dedicated to the entombment of a single object. \nA box with bizarre "
                        "characters scrawled on its side. Upon further inspection it reads \"RETRO NOTES\".\n You "
                        "can't be bothered with this nonsense. You turn to leave but a fallen ceiling tile impedes "
                        "your progress.";
    notes.exits[West] = {};
    notes.exits[East] = {true, "an impediment", String()};
    notes.items.push_back(
        item("retro notes", "retro notes", "You can't tell if they're vintage or used.", false, false));
    notes.items.push_back(
        item("impediment", "impediment", "The fallen ceiling tile impedes your progress.", false, false));
    RegisterImpedimentActions();

    Room& workstation = At(4, 1);
    workstation.exits[West] = {};
    workstation.exits[East] = {true, "a moveable workstation", String()};
    workstation.items.push_back(item("workstation", "workstation",
                                     "The carpet makes the workstation hard to move. That's not very agile.", false,
                                     false));
    workstation.items.push_back(item("carpet", "carpet",
                                     "The carpet is making the workstation hard to move. Maybe you can save the "
                                     "company by removing it.",
                                     false, false));
    RegisterWorkstationActions();

    Room& hellscape = At(5, 1);
    hellscape.description = "As you transition out of the center for corporate excellence the landscape changes and "
                            "a new terrible reality emerges. \nYou find yourself in an unending hellscape.";
    // These keys are not compass directions, so the "go" handlers reach them through GoToPlace.
    // There is no West exit, so a player who gets here cannot walk back.
    for (int32_t place : {SkeletonLair, RiverOfTears, GoatManPath, ProcessHive})
        hellscape.exits[place] = {};
}

// The key must be carried and the fence must be in the room. Success uses up the key, clears the
// blocker and rewrites the fence's description, which anyone examining it then sees.
void TextAdventure::RegisterFenceActions()
{
    AddWith("use", "key", "fence", [this](const String&) -> String {
        if (!HasInInventory("key"))
            return "You don't have a key.";
        if (!RoomHas("fence", Here()))
            return "What fence?";
        Exit& south = Here().exits[South];
        // Checks the exit as well as the item, so the key opens this particular obstacle and no
        // other.
        if (south.blocker != "a locked fence")
            return "You can't use that here.";
        Find(Here().items, "fence")->description = "The fence is now open.";
        RemoveFromInventory("key");
        south.blocked = false;
        south.blocker = String();
        return "The fence is unlocked. The way South is now clear!";
    });
    Add("use", "swing",
        [this](const String&) { return String(RoomHas("swing", Here()) ? "WHEEEEEEE!!!!" : "What swing?"); });
}

void TextAdventure::RegisterBadgerActions()
{
    // The room keeps its badger when one is taken, and both lists share the same Item. A player
    // who eats the badger can therefore come back for another and still chase the rest away.
    Add("take", "badger", [this](const String&) -> String {
        const ItemPtr badger = Find(Here().items, "badger");
        if (!badger)
            return "What badger?";
        if (!badger->takeable)
            return "You can't take that.";
        inventory_.push_back(badger);
        return "You took the badger.";
    });
    Add("take", "badgers", [](const String&) { return String("Try dealing with one badger at a time."); });
    // Replaces the general "take" for the key, which cannot be had while the badgers are in the
    // room. Once they are gone it behaves like any other item.
    Add("take", "key", [this](const String&) -> String {
        if (RoomHas("badgers", Here()))
            return "A badger bites your hand.";
        const ItemPtr key = TakeFromRoom("key");
        if (!key)
            return "What key?";
        return key->takeable ? "You took the " + key->name : String("You can't take that.");
    });
    Add("eat", "badger", [this](const String&) -> String {
        if (!HasInInventory("badger"))
            return "You don't have a badger.";
        RemoveFromInventory("badger");
        return "You feel disgusting. In more ways than one.";
    });
    Add("eat", "badgers",
        [](const String&) { return String("I know they look tasty, but try dealing with one badger at a time."); });
    Add("help", "badger", [this](const String&) {
        return String(IsAvailable("badger") ? "The honey badger don't care." : "What badger?");
    });
    Add("help", "badgers", [this](const String&) {
        return String(IsAvailable("badgers") ? "The badgers are ungrateful for whatever it is you just did."
                                             : "What badgers?");
    });
    // Needs a carried badger and the group in the same room; the replies separate a badger not yet
    // taken from none being there. It then clears both from the room, reveals the key and adds the
    // cleaning fluid, which does not exist before this point.
    AddWith("use", "badger", "badgers", [this](const String&) -> String {
        Room& room = Here();
        if (!HasInInventory("badger"))
            return RoomHas("badger", room) ? "You have to take a badger before you can use it."
                                           : "There are no badgers here.";
        if (!RoomHas("badgers", room))
            return "There are no badgers here.";
        RemoveFromRoom("badger", room);
        RemoveFromRoom("badgers", room);
        RemoveFromInventory("badger");
        if (const ItemPtr key = Find(room.items, "key"))
            key->listed = true;
        ItemPtr fluid = MakeItem("cleaning fluid");
        fluid->description = "It is fluid. It cleans things.";
        fluid->takeable = true;
        fluid->listed = true;
        room.items.push_back(fluid);
        room.description = "The badgers have all gone.";
        return "The badger scares away the other badgers and then vanishes in a puff of smoke.\nThe badgers leave "
               "behind a bottle of cleaning fluid.";
    });
}

void TextAdventure::RegisterPancakeActions()
{
    // The winning move. The pancake has to be in the inventory; one that is merely in the room is
    // not enough.
    Add("eat", "pancake", [this](const String&) -> String {
        if (!HasInInventory("pancake"))
            return "You don't have a pancake.";
        RemoveFromInventory("pancake");
        GameOver();
        return "You have won the game. It was pretty great. Would you like to play again?";
    });
}

void TextAdventure::RegisterPianoActions()
{
    AddWith("use", "cleaning fluid", "piano", [this](const String&) -> String {
        if (!HasInInventory("cleaning fluid"))
            return "You don't have any cleaning fluid.";
        if (!RoomHas("piano", Here()))
            return "What piano?";
        RemoveFromInventory("cleaning fluid");
        // Must come before the position is reset, because Here() would then mean the starting room
        // and Find would return null there.
        Find(Here().items, "piano")->description = "The piano is now clean. You hate it.";
        column_ = 0;
        row_ = 0;
        return "You are magically returned to where you started.\nSometimes progress is retrograde.";
    });
    Add("take", "new feature", [this](const String&) {
        return String(RoomHas("new feature", Here()) ? "You don't have room for that in your backlog."
                                                     : "What new feature?");
    });
}

void TextAdventure::RegisterDragonActions()
{
    // The item object is shared, so the new description stays with the dragon wherever it goes.
    Add("take", "dragon", [this](const String&) -> String {
        const ItemPtr dragon = TakeFromRoom("dragon");
        if (!dragon)
            return "What dragon?";
        if (!dragon->takeable)
            return "You can't take that.";
        dragon->description = "The dragon looks squished and grumpy.";
        return "You put the dragon in your pocket.";
    });
    Add("eat", "dragon",
        [this](const String&) { return String(IsAvailable("dragon") ? "Seriously?" : "What dragon?"); });
    Add("help", "dragon",
        [](const String&) { return String("That is very sweet of you, but dragons don't need your help."); });
    Add("drop", "dragon", [this](const String&) -> String {
        // This pointer keeps the dragon alive between its removal from the inventory and its
        // arrival in the current room. It can be dropped anywhere and taken again.
        const ItemPtr dragon = Find(inventory_, "dragon");
        if (!dragon)
            return "What dragon?";
        RemoveFromInventory("dragon");
        Here().items.push_back(dragon);
        dragon->description = "The dragon is happy now. I think he likes being dropped.";
        return "You drop the dragon. He seems to like it.";
    });
    // The dragon is not used up, so it can still go down the well afterwards. The door is removed,
    // so a second try gets "What door?".
    AddWith("use", "dragon", "door", [this](const String&) -> String {
        if (!HasInInventory("dragon"))
            return "You don't have a dragon.";
        if (!RoomHas("door", Here()) || column_ != 0 || row_ != 1)
            return "What door?";
        RemoveFromRoom("door", Here());
        Exit& east = Here().exits[East];
        east.blocked = false;
        east.extra = "The way East has bad vibes man.";
        return "The dragon burns down the wooden door. The way East is now clear.\nYour feeling of dread grows "
               "stronger. Maybe you shouldn't go that way.";
    });
}

void TextAdventure::RegisterWellActions()
{
    // One handler for both "drop dragon in well" and "use dragon with well". The dragon is gone
    // for good, and the new East exit, open by default, leads to the pancake room.
    const Action intoWell = [this](const String&) -> String {
        if (!HasInInventory("dragon"))
            return "You don't have a dragon";
        if (!RoomHas("well", Here()))
            return "There is no well here";
        RemoveFromInventory("dragon");
        Here().exits[East] = {};
        return "The dragon is dropped down the well. A door appears to the East for no reason.";
    };
    AddWith("drop", "dragon", "well", intoWell);
    AddWith("use", "dragon", "well", intoWell);
    Add("take", "ye flask", [this](const String&) {
        return String(RoomHas("ye flask", Here()) ? "You cannot get ye flask." : "There is no...ye flask.");
    });
}

void TextAdventure::RegisterFilmActions()
{
    // Depends on the position alone: no film or photos exist as items, and column 1, row 1 is the
    // dark room.
    const Action develop = [this](const String&) {
        return String(column_ == 1 && row_ == 1 ? "Man, your photos are sweet."
                                                : "It's too bright to develop film here.");
    };
    Add("develop", "film", develop);
    Add("develop", "photos", develop);
}

void TextAdventure::RegisterImpedimentActions()
{
    Add("remove", "impediment", [this](const String&) -> String {
        if (!IsAvailable("impediment"))
            return "What impediment?";
        Room& room = Here();
        RemoveFromRoom("impediment", room);
        room.exits[East].blocked = false;
        // Makes the passage one-way: East opens and the way back is dropped from the map, so "go
        // west" gets the same answer as any missing exit.
        room.exits.erase(West);
        room.description = "You are in an exceptionally empty space" ELLIPSIS
                           " a vast complex dedicated to the entombment of \"RETRO NOTES\".";
        return "The impediment has been removed. The way East is now clear but what was once the entrance \nis now a "
               "hallway that stretches off into the distance" ELLIPSIS " the only way is forward.";
    });
}

// A puzzle in two steps: the carpet has to be removed before the workstation will move, and moving
// the workstation is what opens the East exit.
void TextAdventure::RegisterWorkstationActions()
{
    Add("remove", "carpet", [this](const String&) -> String {
        if (!IsAvailable("carpet"))
            return "What carpet?";
        RemoveFromRoom("carpet", Here());
        if (const ItemPtr workstation = Find(Here().items, "workstation"))
            workstation->description = "The workstation can now move freely without the carpet obstructing it.";
        return "You remove the carpet and install internet connections. Productivity skyrockets.";
    });
    Add("move", "workstation", [this](const String&) -> String {
        if (!IsAvailable("workstation"))
            return "What workstation?";
        // Tested after the workstation itself, so in other rooms the reply is about the
        // workstation and not the carpet.
        if (IsAvailable("carpet"))
            return "You attempt to move the workstation but the carpet makes it hard to roll.";
        Here().exits[East].blocked = false;
        return "You roll the workstation out of the way. The path East is now clear!";
    });
}

} // namespace UI
