// SPDX-License-Identifier: Zlib
// A watch on the heap for the test programs that link alloc_watch.cpp: it
// replaces the global operator new and delete and keeps, from the last
// ResetAllocationWatch on, how many allocations were made and the largest,
// and can make large allocations fail.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Starts counting afresh: no allocations, the largest of size 0, none failing.
void ResetAllocationWatch();
// From now until the next reset, every allocation of Size bytes or more
// fails as one the system refuses: std::bad_alloc, or null for nothrow.
void FailAllocationsFrom(std::size_t Size);
// How many allocations were made since the last reset.
long AllocationCount();
// The size of the largest single allocation since the last reset.
std::size_t LargestAllocation();

// Runs Run with every allocation of Size bytes or more failing, then lets
// them succeed again; gives the message of the EOutOfResources it raised,
// "no error", or "another error: " and what it raised instead.
std::string WhatFailingAllocationsRaise(std::size_t Size, const std::function<void()>& Run);
