// The entry of the Catch2 peer suites.
#define CATCH_CONFIG_MAIN
#include <catch2/catch.hpp>
