#pragma once

#include "kvbase/util/text/String.h"

#include <boost/noncopyable.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <vector>

// Ends the signal connections tied to it when it dies. Slots built with
// boost::bind over a pointer to it expire on their own (the signals2 trackable
// base); connections of any other slot that points at it (a lambda capturing
// this) are handed to Track.
// UI thread only.
class Trackable : public boost::signals2::trackable, private boost::noncopyable {
public:
    // Ties the connection to this object's life and returns it.
    boost::signals2::connection Track(const boost::signals2::connection& connection);

protected:
    Trackable() = default;
    ~Trackable() = default;

    // Ends every tracked connection now. A class whose slots use its own
    // members calls this first in its destructor, so that no slot runs while
    // those members are being torn down.
    void DisconnectTracked();

private:
    std::vector<boost::signals2::scoped_connection> tracked_;
};

// The named base of long-lived UI-side objects. It deletes the objects it has
// adopted when it dies; an adopted object that dies first leaves a null entry.
// Adopted objects must come from new. UI thread only.
class Object : public Trackable {
public:
    explicit Object(const String& name);
    virtual ~Object();

    String GetName() const { return name_; }

    // Takes ownership of the object unless it is null, already owned or
    // adopted, or this object itself or one of its owners.
    void Adopt(Object* object);

protected:
    // For an object its owner reuses in another role (a recycled list row).
    void SetName(const String& name) { name_ = name; }

private:
    String name_;
    bool dead_ = false;
    bool adopted_ = false;
    Object* owner_ = nullptr;
    std::vector<Object*> owned_;
};
