// Entry of every test program that needs no display: the tests run in a
// home folder of the program's own.

#include <gtest/gtest.h>

#include "testhome/privatehome.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testhome::PrivateHome home;
    return RUN_ALL_TESTS();
}
