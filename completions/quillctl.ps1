# PowerShell completion for quillctl.
#
# Completes the global flags, the commands and their subcommands and options,
# the control-channel methods after `call`, and the device names after `--to`.
# The names come from `quillctl --json peers`, asked of the running service at
# each <TAB>; when it does not answer there are none. Paths after `file send`
# are left to PowerShell's own path completion.
#
# Installed as the module share/powershell/Modules/quillctl/quillctl.psm1; load
# it from your profile with `Import-Module quillctl` (or the module's path), or
# dot-source this file: . ./completions/quillctl.ps1

Register-ArgumentCompleter -Native -CommandName quillctl, quillctl.exe -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    # The words typed before the one being completed; the first is the program.
    $words = @($commandAst.CommandElements |
        Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |
        ForEach-Object { $_.ToString() })
    if ($words.Count -eq 0) { return }
    $word = $wordToComplete.TrimStart("'", '"')

    function result($text) {
        [System.Management.Automation.CompletionResult]::new($text, $text, 'ParameterValue', $text)
    }

    # The command word follows the leading global flags.
    $i = 1
    while ($i -lt $words.Count -and $words[$i].StartsWith('--')) { $i++ }
    $candidates = @()
    if ($i -ge $words.Count) {
        if ($word.StartsWith('-')) { $candidates = '--json', '--help', '-h' }
        else {
            $candidates = 'version', 'status', 'peers', 'clip', 'file', 'inbox', 'transfers',
                'settings', 'doctor', 'call', 'help'
        }
    }
    else {
        $cmd = $words[$i]
        $sub = if ($i + 1 -lt $words.Count) { $words[$i + 1] } else { '' }
        $prev = $words[-1]
        if ($prev -eq '--to' -and $sub -and ($cmd -eq 'clip' -or $cmd -eq 'file')) {
            $reply = & $words[0] --json peers 2>$null | ConvertFrom-Json -ErrorAction SilentlyContinue
            # Revoked devices cannot be reached by name. quillctl matches names
            # by prefix with letter case ignored; so do we.
            return @($reply.peers) |
                Where-Object { $_.name -and $_.state -ne 'revoked' -and
                    $_.name.StartsWith($word, [StringComparison]::OrdinalIgnoreCase) } |
                ForEach-Object {
                    $text = if ($_.name -match '[\s''"`$;,(){}@&|<>#]') { "'" + ($_.name -replace "'", "''") + "'" } else { $_.name }
                    [System.Management.Automation.CompletionResult]::new($text, $_.name, 'ParameterValue', $_.name)
                }
        }
        elseif (-not $sub) {
            $candidates = switch ($cmd) {
                'peers' { 'list' }
                'transfers' { 'list' }
                'clip' { 'send' }
                'file' { 'send', 'accept', 'reject', 'cancel' }
                'inbox' { 'list', 'show' }
                'settings' { 'get' }
                'call' {
                    'peers.list', 'status', 'diagnostics.get', 'clip.send', 'inbox.list', 'inbox.get',
                    'transfers.list', 'file.offer', 'file.accept', 'file.reject', 'file.cancel', 'settings.get'
                }
            }
        }
        elseif ($prev -ne '--text' -and $prev -ne '--limit') {
            $candidates = switch ("$cmd/$sub") {
                'clip/send' { '--to', '--text' }
                'file/send' { if ($word.StartsWith('-')) { '--to', '--wait' } }
                'inbox/list' { '--limit' }
            }
        }
    }
    $candidates | Where-Object { $_ -and $_.StartsWith($word) } | ForEach-Object { result $_ }
}
