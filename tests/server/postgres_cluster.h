#pragma once
// The PostgreSQL server this test program's tests share: the one named by DUSKLIN_POSTGRES_URL
// when set (pg_cluster.sh run), else a cluster of the program's own that pg_cluster.sh starts on
// first use and removes when the program ends, or soon after it dies.
#include <string>

// A new, empty database on that server, as a URL; each call makes another.
std::string freshPostgresDatabase();
// The database a URL names, replaced by `name`.
std::string postgresDatabaseUrl(const std::string& url, const std::string& name);
