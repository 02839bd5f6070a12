#include <gtest/gtest.h>

#include <QCoreApplication>

// The run loop and the translation functions need an application object; no display.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
