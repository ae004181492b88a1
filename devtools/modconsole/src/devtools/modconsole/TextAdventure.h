/*
 * Declares a game whose world is plain data and whose rules are stored callables. Play begins with
 * Start and continues with one Process call per line for as long as IsActive holds. Rooms and
 * inventory share item pointers, so an item keeps its changed description as it moves between
 * them.
 */
#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace UI {

// The small parser-driven game hidden in the modulation console. Every reply is UTF-8 text
// whose lines the console shows one by one. UI thread.
class TextAdventure {
public:
    struct Item {
        bool takeable = false;
        // Named in the room's text; an unlisted item can still be examined or used.
        bool listed = false;
        String name;
        String shortName;
        String description;
    };
    using ItemPtr = std::shared_ptr<Item>;

    // The values are keys of Room::exits and indexes into the table of direction names. The first
    // four move on the grid.
    enum Direction : int32_t {
        North = 0,
        East,
        South,
        West,
        Dorvik,
        SkeletonLair,
        RiverOfTears,
        GoatManPath,
        ProcessHive
    };

    // Open and without remarks by default. The blocker completes "blocked by", so it carries its
    // own article.
    struct Exit {
        bool blocked = false;
        String blocker;
        String extra;
    };

    struct Room {
        String description;
        std::map<int32_t, Exit> exits;
        std::vector<ItemPtr> items;
    };

    using Action = std::function<String(const String& object)>;

    TextAdventure() = default;

    // Stays true while the replay question is unanswered.
    bool IsActive() const { return active_; }

    String Start();
    String Process(const String& line);
    String DoAction(const String& verb, const String& object);
    String DoActionWith(const String& verb, const String& first, const String& second);

    static ItemPtr MakeItem(const String& name);

private:
    void BuildActions();
    void BuildWorld();
    void RegisterFenceActions();
    void RegisterBadgerActions();
    void RegisterPancakeActions();
    void RegisterPianoActions();
    void RegisterDragonActions();
    void RegisterWellActions();
    void RegisterFilmActions();
    void RegisterImpedimentActions();
    void RegisterWorkstationActions();

    String DescribeRoom(const Room& room) const;
    String DescribeInventory() const;
    void GameOver();
    String Move(int32_t direction);
    String GoToPlace(int32_t direction, const char* deathText);
    ItemPtr TakeFromRoom(const String& name);
    bool HasInInventory(const String& name) const;
    bool IsAvailable(const String& name) const;
    bool RoomHas(const String& name, const Room& room) const;
    ItemPtr Find(const std::vector<ItemPtr>& items, const String& name) const;
    void RemoveFromInventory(const String& name);
    void RemoveFromRoom(const String& name, Room& room);
    // Unchecked, so valid only between Start and GameOver.
    Room& Here() { return grid_[size_t(column_)][size_t(row_)]; }
    const Room& Here() const { return grid_[size_t(column_)][size_t(row_)]; }
    Room& At(int column, int row) { return grid_[size_t(column)][size_t(row)]; }
    void Add(const String& verb, const String& object, Action action);
    void AddWith(const String& verb, const String& first, const String& second, Action action);

    bool active_ = false;
    // Verb, then object, with "any" as the fallback object.
    std::map<String, std::map<String, Action>> actions_;
    // Verb, then both objects, with each pair stored in both orders.
    std::map<String, std::map<String, std::map<String, Action>>> actionsWith_;
    // Indexed by column first, then row.
    std::vector<std::vector<Room>> grid_;
    std::vector<ItemPtr> inventory_;
    int32_t column_ = 0;
    int32_t row_ = 0;
    bool awaitingAnswer_ = false;
    bool eatenByRaptors_ = false;
};

} // namespace UI
