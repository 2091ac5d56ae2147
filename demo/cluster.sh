# A throwaway PostgreSQL server with demo databases, for scripts/demo and the
# end-to-end bench. Source this file from bash; it defines functions and sets
# nothing else in motion.
#
#   cluster_create FOLDER    a new cluster in FOLDER (removed first if it exists)
#   cluster_config LINE...   adds settings to the cluster's postgresql.conf
#   cluster_start            starts it on 127.0.0.1 and a free port ($cluster_port)
#   cluster_stop             stops it (safe to call at any time, also twice)
#   cluster_remove           stops it and removes its folder
#   cluster_psql ARGS...     psql as the superuser over the cluster's own socket
#   demo_database NAME SEED LINES [REFDATE]
#                            a database with the trading system's tables and a
#                            generated ledger (demo/generate.sql)
#   demo_reader ROLE DATABASE...
#                            a login role that may only read the five tables; its
#                            new random password is left in $demo_reader_password
#
# The server refuses to run as root; for root every server tool runs as the
# account "postgres", which then must be able to make FOLDER.

demo_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cluster_folder=
cluster_port=
cluster_run=()
if [ "$(id -u)" -eq 0 ]; then
  cluster_run=(runuser -u postgres --)
fi

# Runs a command as the server's account, from a folder that account may enter. The
# server is started through here too, so it must not inherit the caller's lock (fd 9).
cluster_as() {
  (cd / && "${cluster_run[@]}" "$@" 9>&-)
}

cluster_bin() {
  local dir
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$dir/initdb" ]; then
      echo "$dir"
      return 0
    fi
  done
  echo "cluster: no PostgreSQL server found under /usr/lib/postgresql (run scripts/bootstrap)" >&2
  return 1
}

# A folder that only the server's account can enter, made by that account.
cluster_private_folder() {
  cluster_as mkdir -p -m 0700 "$1" && cluster_as chmod 0700 "$1"
}

cluster_create() {
  local bin
  bin=$(cluster_bin) || return 1
  cluster_folder=$1
  if [ -f "$cluster_folder/data/postmaster.pid" ]; then
    # A server left running by an earlier run that was killed.
    cluster_as "$bin/pg_ctl" stop -D "$cluster_folder/data" -m immediate -w >/dev/null 2>&1 || true
  fi
  if [ -e "$cluster_folder" ]; then
    cluster_as rm -rf "$cluster_folder"
  fi
  cluster_private_folder "$cluster_folder" || return 1
  # Local connections (the socket in the private folder) by the server's own account
  # only; everything over TCP with a password.
  local out
  out=$(cluster_as "$bin/initdb" --pgdata "$cluster_folder/data" --auth-local peer \
    --auth-host scram-sha-256 --encoding UTF8 --locale C.UTF-8 --no-sync --no-instructions 2>&1) || {
    echo "$out" >&2
    return 1
  }
  cluster_as tee -a "$cluster_folder/data/postgresql.conf" >/dev/null <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$cluster_folder'
password_encryption = 'scram-sha-256'
# A throwaway cluster: its data is made again on every run.
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
}

cluster_config() {
  printf '%s\n' "$@" | cluster_as tee -a "$cluster_folder/data/postgresql.conf" >/dev/null
}

# True when something accepts connections on the port.
cluster_port_taken() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

cluster_start() {
  local bin attempt port
  bin=$(cluster_bin) || return 1
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    cluster_port_taken "$port" && continue
    if cluster_as "$bin/pg_ctl" start -D "$cluster_folder/data" -w -t 60 \
      -l "$cluster_folder/server.log" -o "-p $port" >/dev/null; then
      cluster_port=$port
      return 0
    fi
    # Another process may have taken the port in the meantime; try another one.
  done
  echo "cluster: the server did not start; its log:" >&2
  cluster_as cat "$cluster_folder/server.log" >&2 || true
  return 1
}

cluster_stop() {
  local bin
  [ -n "$cluster_folder" ] || return 0
  [ -f "$cluster_folder/data/postmaster.pid" ] || return 0
  bin=$(cluster_bin) || return 1
  cluster_as "$bin/pg_ctl" stop -D "$cluster_folder/data" -m fast -w -t 60 >/dev/null 2>&1 ||
    cluster_as "$bin/pg_ctl" stop -D "$cluster_folder/data" -m immediate -w >/dev/null 2>&1 ||
    true
}

cluster_remove() {
  cluster_stop
  [ -n "$cluster_folder" ] && [ -d "$cluster_folder" ] && cluster_as rm -rf "$cluster_folder"
  cluster_folder=
}

cluster_psql() {
  local bin
  bin=$(cluster_bin) || return 1
  cluster_as "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$cluster_folder" -p "$cluster_port" \
    -d postgres "$@"
}

demo_database() {
  local name=$1 seed=$2 lines=$3 refdate=${4:-$(date +%F)}
  cluster_psql -c "CREATE DATABASE \"$name\" TEMPLATE template0 ENCODING 'UTF8'" &&
    cluster_psql -d "$name" -f - <"$demo_dir/schema.sql" &&
    cluster_psql -d "$name" -v seed="$seed" -v lines="$lines" -v refdate="$refdate" \
      -f - <"$demo_dir/generate.sql"
}

demo_reader() {
  local role=$1 database
  shift
  demo_reader_password=$(head -c 18 /dev/urandom | base64 | tr '+/' '-_')
  # The password travels on standard input, never on a command line.
  cluster_psql <<EOF || return 1
CREATE ROLE "$role" LOGIN PASSWORD '$demo_reader_password';
EOF
  for database in "$@"; do
    cluster_psql -d "$database" <<EOF || return 1
REVOKE ALL ON DATABASE "$database" FROM PUBLIC;
GRANT CONNECT ON DATABASE "$database" TO "$role";
GRANT USAGE ON SCHEMA public TO "$role";
GRANT SELECT ON tetel, mennyisegi_egyseg, raktar_nevek, raktar_mozgas, raktar_mozgas_fej
  TO "$role";
EOF
  done
}
