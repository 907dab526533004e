/*
 * Declares one function, HeaderHook, which takes nothing and returns nothing.
 */
#pragma once
void HeaderHook();
