/*
 * Declares one function, NestedHook, which takes nothing and returns nothing.
 */
#pragma once
void NestedHook();
