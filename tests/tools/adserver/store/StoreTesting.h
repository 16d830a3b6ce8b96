#pragma once
// What the store tests share: one PostgreSQL server for the whole program, started at its
// first use (a failure to start fails every case that needs it, loudly), and a fresh database
// on it per case.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "support/LocalServices.h"

namespace hrtest {

inline LocalPostgres& SharedPostgres() {
    static const std::unique_ptr<LocalPostgres> server = std::make_unique<LocalPostgres>();
    return *server;
}

/// The address of a new empty database on the shared server; "" with a failed assertion
/// when there is none.
inline std::string FreshPostgresDatabase() {
    static std::atomic<int> next{0};
    LocalPostgres& pg = SharedPostgres();
    EXPECT_EQ(pg.error(), "") << "the PostgreSQL tests need a server of their own";
    if (!pg.error().empty()) return "";
    std::string error;
    const std::string address = pg.NewDatabase(
        "store_" + std::to_string(::getpid()) + "_" + std::to_string(next++), &error);
    EXPECT_NE(address, "") << error;
    return address;
}

}  // namespace hrtest
