#pragma once

/** Counts heap allocations (malloc and new) made by the calling thread while a scope
    is alive, through the test executable's own allocator entry points. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    long long count() const;

    /** False in sanitizer builds, which bring their own allocator. */
    static bool isAvailable();

private:
    long long startCount;
};
