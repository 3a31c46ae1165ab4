# Sourced by the check scripts: run_each FUNCTION ITEM... calls FUNCTION ITEM for every item,
# as many at a time as there are cores, and fails when any call failed.
run_each() {
    local action=$1 failed=0 pid
    shift
    local pids=()
    for item in "$@"; do
        "$action" "$item" &
        pids+=($!)
        if [ ${#pids[@]} -ge "$(nproc)" ]; then
            wait "${pids[0]}" || failed=1
            pids=("${pids[@]:1}")
        fi
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    return $failed
}
