/*
 * Plays the text adventure through its public interface and compares the replies word for word.
 * The fixture starts a new game for each test and keeps the opening text, which later serves as
 * the expected reply when a game restarts. Commands go in one line at a time, and the game
 * remembers room, inventory and opened ways between them, so the order of lines within a test
 * matters. Two shared routes bring the player to deeper rooms before the checks begin.
 */
#include "devtools/modconsole/TextAdventure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A started game; Say returns the reply as std::string for readable failures.
class TextAdventureTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture object for each test, so rooms and inventory changed by one
    // test do not reach the next through this member.
    void SetUp() override { start = game.Start().CStr(); }
    std::string Say(const char* line) { return game.Process(String(line)).CStr(); }
    // Replies are dropped here, so a step that goes wrong on the way shows up only in a later
    // expectation of the calling test.
    void Play(const std::vector<const char*>& lines)
    {
        for (const char* line : lines)
            Say(line);
    }

    UI::TextAdventure game;
    std::string start;
};

// The order is forced by the puzzle: the taken badger drives off the others, which frees the key,
// and the key opens the fence that blocks the way south of the start room.
const std::vector<const char*> kToTheBoringRoom = {
    "go east", "take badger", "use badger with badgers", "take key", "go west", "use key with fence", "go south"};
// Repeats the route to the boring room, then burns the east door with the dragon, since that door
// blocks the way to the rooms further east.
const std::vector<const char*> kToTheNotesRoom = {
    "go east",          "take badger", "use badger with badgers", "take key", "go west", "use key with fence",
    "go south",         "take dragon", "use dragon with door",    "go east",  "go east", "go east",
    "remove impediment"};

TEST_F(TextAdventureTest, StartRoomListsItsExitsTheBlockAndWhatIsSeen)
{
    // The opening text has four parts: description, exits, blocked ways and visible things. South
    // is listed as an exit although the fence still blocks it.
    EXPECT_TRUE(game.IsActive());
    EXPECT_EQ(start, "You are in a strange land where you can only walk in 4 different directions.\n"
                     "There are exits to the East and South.\nThe way South is blocked by a locked fence\n"
                     "You see a swing.");
}

TEST_F(TextAdventureTest, WinningPathOfThirteenStepsEndsWithTheQuestion)
{
    // A null reply marks a step whose answer is not compared; it is played because the next steps
    // depend on the move.
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"go east", "A family of badgers protect a key that looks like it belongs in a fence.\n"
                    "There are exits to the East and West."},
        {"take badger", "You took the badger."},
        {"use badger with badgers", "The badger scares away the other badgers and then vanishes in a puff of "
                                    "smoke.\nThe badgers leave behind a bottle of cleaning fluid."},
        {"take key", "You took the key"},
        {"go west", nullptr},
        {"use key with fence", "The fence is unlocked. The way South is now clear!"},
        {"go south", "This room is pretty boring.\nThere are exits to the North, East and South. The door to the east "
                     "gives you an unsettling feeling.\nThe way East is blocked by a wooden door with no handle\n"
                     "You see a dragon."},
        {"take dragon", "You put the dragon in your pocket."},
        {"go south", nullptr},
        {"drop dragon in well", "The dragon is dropped down the well. A door appears to the East for no reason."},
        {"go east", "This room smells delicious.\nThere is an exit to the West.\nYou see a pancake."},
        {"take pancake", "You took the pancake"},
        {"eat pancake", "You have won the game. It was pretty great. Would you like to play again?"},
    };
    for (const auto& [line, reply] : steps) {
        SCOPED_TRACE(line);
        const std::string said = Say(line);
        // Comparing a std::string with a null const char* is undefined behaviour, so the unchecked
        // steps must skip the comparison.
        if (reply) {
            EXPECT_EQ(said, reply);
        }
    }
    // After the win the game waits for yes or no. Any other answer has to leave the question open,
    // or the "Yes" below would be parsed as an ordinary command. The capital letter also shows
    // that case does not matter.
    EXPECT_EQ(Say("maybe"), "Seriously? It was a yes or no question.\n Would you like to play again?");
    EXPECT_EQ(Say("Yes"), start) << "yes starts a new game in the start room";
    EXPECT_TRUE(game.IsActive());
}

struct Line {
    const char* said;
    const char* reply;
};

TEST_F(TextAdventureTest, ParserRepliesForOddLines)
{
    // All rows run in one game, in this order. They are refused or merely look at things, so the
    // player stays in the start room with nothing in hand, and the last row can still expect an
    // empty inventory. A new row that moves the player or takes an item would change what the rows
    // after it get.
    const Line lines[] = {
        {"inventory", "'inventory' is not a valid action."},
        {"", "'' is not a valid action."},
        {"go", "Sorry, you cannot go any."},
        {"use key", "Sorry, you cannot use key."},
        {"use with key", "Your grammar is pretty terrible. Try 'use' something 'with' something."},
        {"use key with", "Your grammar is pretty terrible. Try 'use' something 'with' something."},
        {"drop a b", "Your grammar is pretty terrible. Try to 'drop' something 'in' something."},
        {"use fence with key", "You don't have a key."},
        {"use swing with badger", "Sorry, you cannot use swing with badger"},
        {"fly with key", "'fly' is not a valid action."},
        {"GO SOUTH", "That way is blocked by a locked fence"},
        {"go to north", "You can't go that way!"},
        {"go dorvik", "I hate that guy."},
        {"go lair of the skeleton harvester", "You can't go that way!"},
        {"examine fence", "The fence has a sturdy lock on it"},
        {"examine", "You can see. It's pretty awesome, but perhaps you'd like to examine something in particular "
                    "next time."},
        {"take fence", "You can't take that."},
        {"take unicorn", "What unicorn?"},
        {"eat swing", "I don't think you want to eat that."},
        {"help", "Valid actions: go, use, examine, take, eat, drop, move, remove, goto.\nYour inventory is empty."},
        {"use swing", "WHEEEEEEE!!!!"},
        {"develop film", "It's too bright to develop film here."},
        {"eat pancake", "You don't have a pancake."},
        {"examine inventory", "Your inventory is empty."},
    };
    // The typed line is added to the failure message, because the loop would otherwise not show
    // which row failed.
    for (const Line& line : lines)
        EXPECT_EQ(Say(line.said), line.reply) << '"' << line.said << '"';
    EXPECT_TRUE(game.IsActive());
}

TEST_F(TextAdventureTest, BadgerRoomBitesUntilTheBadgersAreGone)
{
    Say("go east");
    // The key is guarded while the badgers are present, and the badger must be in the inventory
    // before it can be used, so both attempts fail without changing the puzzle.
    EXPECT_EQ(Say("take key"), "A badger bites your hand.");
    EXPECT_EQ(Say("use badger with badgers"), "You have to take a badger before you can use it.");
    Say("take badger");
    EXPECT_EQ(Say("examine inventory"), "Your inventory contains: a badger.");
    Say("use badger with badgers");
    // The room text is put together from the current state: the badgers are gone, and the key and
    // the fluid now lie in the open.
    EXPECT_EQ(Say("examine room"), "The badgers have all gone.\nThere are exits to the East and West.\n"
                                   "You see a key and cleaning fluid.");
    Say("take key");
    Say("take cleaning fluid");
    EXPECT_EQ(Say("examine items"), "Your inventory contains: a key and cleaning fluid.");
    EXPECT_EQ(Say("go east"), "There is an exit to the West.\nYou see a dirty piano and a new feature.");
    // The player is moved from the piano room straight to the start room. The next line proves it,
    // since the fence is there, and also that the key was kept on the way.
    EXPECT_EQ(Say("use piano with cleaning fluid"),
              "You are magically returned to where you started.\nSometimes progress is retrograde.");
    EXPECT_EQ(Say("use key with fence"), "The fence is unlocked. The way South is now clear!");
}

TEST_F(TextAdventureTest, DragonAndDoorOnlyInTheBoringRoom)
{
    Play(kToTheBoringRoom);
    Say("take dragon");
    Say("go south");
    // The dragon is in the inventory here, so the refusal comes from the room: the door can be
    // used only from the boring room, one step north.
    EXPECT_EQ(Say("use dragon with door"), "What door?");
    Say("go north");
    // The two things are named in the opposite order to the line above, and the pair must still be
    // recognised.
    EXPECT_EQ(Say("use door with dragon"), "The dragon burns down the wooden door. The way East is now clear.\n"
                                           "Your feeling of dread grows stronger. Maybe you shouldn't go that way.");
    EXPECT_EQ(Say("examine room"), "This room is pretty boring.\nThere are exits to the North, East and South. "
                                   "The way East has bad vibes man.");
    // Dropping the dragon without naming a target is a valid action of its own, and it changes
    // what examining the dragon says afterwards.
    EXPECT_EQ(Say("drop dragon"), "You drop the dragon. He seems to like it.");
    EXPECT_EQ(Say("examine dragon"), "The dragon is happy now. I think he likes being dropped.");
}

TEST_F(TextAdventureTest, HellscapeOnlyLeadsToTheDeadlyPlaces)
{
    Play(kToTheNotesRoom);
    EXPECT_EQ(Say("go west"), "You can't go that way!") << "the entrance became a hallway";
    // The carpet and the workstation are dealt with before walking on; their replies are not
    // compared here.
    Play({"go east", "remove carpet", "move workstation"});
    const std::string hell = Say("go east");
    EXPECT_EQ(hell, "As you transition out of the center for corporate excellence the landscape changes and a new "
                    "terrible reality emerges. \nYou find yourself in an unending hellscape.\nThere are exits to the "
                    "Lair of the Skeleton Harvester, River of Tears, Path of the Goat Man and Process Hive.");
    EXPECT_EQ(Say("go west"), "You can't go that way!");
    // Exits in the hellscape have names instead of compass directions, so the whole rest of the
    // line after "go to" has to match one, whatever its case.
    const std::string ending = Say("go to path of the goat man");
    // Only a fragment of the ending is searched for, so the text around it may change without
    // breaking the test.
    EXPECT_NE(ending.find("The goat man is\xE2\x80\xA6 \nOh dear."), std::string::npos);
    // Declining gives an empty reply and leaves the game inactive, unlike an unclear answer, which
    // repeats the question.
    EXPECT_EQ(Say("no"), "");
    EXPECT_FALSE(game.IsActive());
}

TEST_F(TextAdventureTest, GotoFeedsTheRaptorsForEveryLaterGame)
{
    EXPECT_EQ(Say("goto 10"),
              "You have been eaten by velociraptors.\nServes you right for using goto.\nWould you like to play again?");
    // While the question is open, even a line that would be a normal command is treated as an
    // answer to it.
    EXPECT_EQ(Say("take swing"), "Seriously? It was a yes or no question.\n Would you like to play again?");
    EXPECT_EQ(Say("yes"), "Too bad. Should have thought of that before you got eaten by raptors.");
    EXPECT_FALSE(game.IsActive());
    // A refused "yes" ends the session, but Start still opens a playable game with the usual first
    // text.
    EXPECT_EQ(game.Start().CStr(), start);
    Say("go east");
    Say("take badger");
    // Eating the badger uses it up before it has done its work. The full route below takes a
    // badger again, so the puzzle must stay solvable after this.
    Say("eat badger");
    Say("go west");
    Say("go east");
    EXPECT_EQ(Say("take pancake"), "What pancake?");
    Say("go west");
    Play({"go east", "take badger", "use badger with badgers", "take key", "go west", "use key with fence", "go south",
          "take dragon", "go south", "use well with dragon", "go east", "take pancake"});
    Say("eat pancake");
    // This game was won without goto, yet the restart is refused: the memory of the raptors has to
    // outlive the call to Start.
    EXPECT_EQ(Say("yes"), "Too bad. Should have thought of that before you got eaten by raptors.");
}

} // namespace
