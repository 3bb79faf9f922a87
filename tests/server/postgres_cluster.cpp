/*
 * Hands out new PostgreSQL databases, all on one server that is found or started at the first
 * request. freshPostgresDatabase takes the server's URL from cluster(), creates a database there
 * and has postgresDatabaseUrl put the new name into that URL. The Cluster destructor runs the stop
 * command only when dir is set, so a server named by the environment is left alone.
 */
#include "postgres_cluster.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pqxx/pqxx>
#include <stdexcept>
#include <string>

namespace {

struct Cluster {
    std::string dir;  // empty when the server is someone else's
    std::string url;

    Cluster() {
        if (const char* given = std::getenv("DUSKLIN_POSTGRES_URL"); given && *given) {
            url = given;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "dusklin_pg.XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for PostgreSQL");
        dir = pattern;
        // The script watches this process, so the cluster goes even if the tests crash.
        const std::string command =
            std::string(PG_CLUSTER_SCRIPT) + " start '" + dir + "' " + std::to_string(getpid());
        FILE* out = popen(command.c_str(), "r");
        if (!out) throw std::runtime_error("cannot run " + command);
        std::array<char, 512> line{};
        while (fgets(line.data(), line.size(), out)) url = line.data();
        const int status = pclose(out);
        while (!url.empty() && (url.back() == '\n' || url.back() == '\r')) url.pop_back();
        if (status != 0 || url.empty())
            throw std::runtime_error("PostgreSQL did not start (" + command + ")");
    }
    ~Cluster() {
        if (dir.empty()) return;
        const std::string command = std::string(PG_CLUSTER_SCRIPT) + " stop '" + dir + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "%s failed\n", command.c_str());
    }
};

Cluster& cluster() {
    // Built on the first call, even when threads race for it, and destroyed at normal exit. If the
    // constructor throws, the next call tries again.
    static Cluster c;
    return c;
}

}  // namespace

std::string postgresDatabaseUrl(const std::string& url, const std::string& name) {
    const size_t query = url.find('?');
    // Searching back from the '?' skips slashes inside the query: h/a?s=/t with the name b gives
    // h/b?s=/t.
    const size_t slash = url.rfind('/', query);
    return url.substr(0, slash + 1) + name + (query == std::string::npos ? "" : url.substr(query));
}

std::string freshPostgresDatabase() {
    static std::atomic<int> made{0};
    const std::string name = "store_" + std::to_string(getpid()) + "_" + std::to_string(made++);
    pqxx::connection c(cluster().url);
    // PostgreSQL refuses CREATE DATABASE inside a transaction block.
    pqxx::nontransaction(c).exec("CREATE DATABASE " + c.quote_name(name));
    return postgresDatabaseUrl(cluster().url, name);
}
