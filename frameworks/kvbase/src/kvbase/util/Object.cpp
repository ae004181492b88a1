#include "kvbase/util/Object.h"

#include <algorithm>

boost::signals2::connection Trackable::Track(const boost::signals2::connection& connection)
{
    // Drop the ones the other side has already ended, so that an object that
    // reconnects often does not grow its list without bound.
    std::erase_if(tracked_, [](const boost::signals2::scoped_connection& c) { return !c.connected(); });
    tracked_.emplace_back(connection);
    return connection;
}

void Trackable::DisconnectTracked()
{
    // Move out first: a slot ended here may not reach back into the list.
    std::vector<boost::signals2::scoped_connection> ending;
    ending.swap(tracked_);
    ending.clear();
}

Object::Object(const String& name) : name_(name)
{
}

Object::~Object()
{
    if (dead_)
        return;
    dead_ = true;
    DisconnectTracked();
    if (owner_ && !owner_->dead_) {
        auto entry = std::find(owner_->owned_.begin(), owner_->owned_.end(), this);
        if (entry != owner_->owned_.end())
            *entry = nullptr;
    }
    for (Object*& entry : owned_) {
        Object* child = entry;
        entry = nullptr;
        delete child;
    }
}

void Object::Adopt(Object* object)
{
    if (!object || object->owner_ || object->adopted_)
        return;
    if (std::find(owned_.begin(), owned_.end(), object) != owned_.end())
        return;
    // Adopting itself or an owner would make the objects delete each other twice.
    for (const Object* o = this; o; o = o->owner_)
        if (o == object)
            return;
    object->adopted_ = true;
    owned_.push_back(object);
    object->owner_ = this;
}
