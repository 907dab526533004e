/*
 * Declares LibSetValue, which takes an int and returns nothing.
 */
#pragma once
void LibSetValue(int value);
