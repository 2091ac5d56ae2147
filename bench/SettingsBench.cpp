#include "data/settings/IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace vetrana {
namespace {

// A settings file of `sections` sections of six keys each, as a generated one might be.
QByteArray manySections(int sections)
{
    QByteArray bytes;
    for (int n = 1; n <= sections; ++n)
        bytes += "[DataBase" + QByteArray::number(n)
            + "]\nHost=db.example\nDatabase=raktar\nProtocol=postgresql-8\nUser=olvaso\n"
              "Password=titok\nPort=5432\n";
    return bytes;
}

QByteArray manyKeys(int keys)
{
    QByteArray bytes("[DataBase1]\n");
    for (int n = 1; n <= keys; ++n)
        bytes += "Key" + QByteArray::number(n) + "=value\n";
    return bytes;
}

void BM_SettingsSections(benchmark::State &state)
{
    const QByteArray bytes = manySections(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(IniFile::fromBytes(bytes).value("DataBase6", "Port"));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SettingsSections)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SettingsKeysInOneSection(benchmark::State &state)
{
    const QByteArray bytes = manyKeys(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(IniFile::fromBytes(bytes).value("DataBase1", "Port"));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SettingsKeysInOneSection)->Arg(100000)->Unit(benchmark::kMillisecond);

// The largest file read, in the shape that costs most: sections of one short key each.
void BM_SettingsLargestFileOfTinySections(benchmark::State &state)
{
    QByteArray bytes;
    for (int n = 0; bytes.size() < IniFile::MaxFileSize - 32; ++n)
        bytes += "[s" + QByteArray::number(n) + "]\nk=v\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(IniFile::fromBytes(bytes).value("s6", "k"));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SettingsLargestFileOfTinySections)->Unit(benchmark::kMillisecond);

// A file of `megabytes` MiB on disk (sparse, so it costs no disk), read from its path.
void BM_SettingsFileOfSize(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("vetrana.ini"));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(state.range(0) << 20)) {
        state.SkipWithError("cannot make the file");
        return;
    }
    file.close();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(IniFile::read(file.fileName()));
        } catch (const std::exception &) {
        }
    }
}
BENCHMARK(BM_SettingsFileOfSize)->Arg(16)->Arg(3072)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vetrana
