# Sourced by the check scripts' tests: judges what the check said of one
# planted place.
#
#   judge_planted LABEL SAID EXPECTED
#
# SAID is what the check printed of the place (empty: nothing), EXPECTED
# what it must say ("" when the place must pass). Prints why and returns 1
# when the two disagree.
judge_planted() {
  local label=$1 said=$2 expected=$3
  if [ -z "$expected" ] && [ -n "$said" ]; then
    echo "FAILED: $label should pass; the check said: $said" >&2
    return 1
  elif [ -n "$expected" ] && ! grep -qF "$expected" <<<"$said"; then
    echo "FAILED: $label should fail saying '$expected'; the check said: ${said:-nothing}" >&2
    return 1
  fi
}
