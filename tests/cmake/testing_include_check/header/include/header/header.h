#pragma once
#include "header/header_testing.h"
