/* SPDX-License-Identifier: MIT */
// How the support helpers report a failed step: a GoogleTest expectation
// (with `what` as its message) in the tests.  A program without GoogleTest,
// such as a fuzz target, defines ZO_SUPPORT_CHECK(cond, what) before it
// includes any support header.
#ifndef ZOLOCALE_TESTS_CHECK_H
#define ZOLOCALE_TESTS_CHECK_H

#ifndef ZO_SUPPORT_CHECK
#include <gtest/gtest.h>
#define ZO_SUPPORT_CHECK(cond, what) EXPECT_TRUE(cond) << (what)
#endif

#endif
